// PAL_Controls.cpp - the standard controls over Qt widgets.
#include "pal/gui/PAL_Controls.h"

#include "pal/gui/PAL_ControlWiring.h"
#include "pal/gui/PAL_ListModel.h"
#include "pal/gui/PAL_SelectedRows.h"
#include "pal/gui/PAL_WindowBridge.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSplitter>
#include <QTabBar>
#include <QTextBlock>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace pal::gui {

namespace {

// Creates the standard controls as Qt widgets behind window objects and translates between the
// two. Creation follows one path: refuse when the object already has a window or the parent has no
// widget, make the widget, let Place set geometry, id and wiring, then call AdoptWidget. Accessors
// such as Button() cast the widget back and give null when it is of another kind. WireControl
// turns Qt signals into notices for whichever object owns the widget at that moment. Report lists
// come in two kinds, tree items or rows of a flat model, and ListView_t keeps its column records
// in step with either.
const char* const kControlsIdProperty = "palControlId";
// Where an item's application value is kept, set apart from Qt::UserRole, the default role of
// QComboBox's item data calls.
const int kItemDataRole = Qt::UserRole + 1;

// A row of a report list. While the list puts its rows in another order (ReorderItems) they
// order by their rank, so that the list's own sort moves them in one change of its layout; at any
// other time as Qt's rows do.
class ListItem_t : public QTreeWidgetItem {
public:
    // The type number lets operator< and ReorderItems tell these rows from plain items before
    // casting.
    enum : int { kType = QTreeWidgetItem::UserType + 1 };
    ListItem_t() : QTreeWidgetItem(kType) {}
    bool operator<(const QTreeWidgetItem& other) const override
    {
        if (!byRank || other.type() != kType) return QTreeWidgetItem::operator<(other);
        return rank < static_cast<const ListItem_t&>(other).rank;
    }
    // The row's target place, written by ReorderItems just before it sorts; stale at other times.
    std::int32_t rank = 0;
    static inline bool byRank = false;  // user-interface thread only
};

// The widget must be complete by now: WireControl picks its signals by what the widget holds at
// this moment, such as a combo box's line edit or a tab frame's bar. show is needed because a
// child made after its parent was shown stays hidden until asked.
void Place(QWidget* w, const Rect_t& rect, std::int32_t id)
{
    w->setGeometry(ToQRect(rect));
    w->setProperty(kControlsIdProperty, id);
    w->show();
    WireControl(w);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// The palWired property lets the signals be connected once: a second connection would send each
// notice twice. The lambdas hold the raw widget pointer, which works because the connections end
// with the widget or its child.
void WireControl(QWidget* w)
{
    if (w->property("palWired").toBool()) return;
    w->setProperty("palWired", true);
    // Looked up when the signal fires: the object that owns the widget then gets the notice.
    auto command = [w](std::uint32_t code) {
        if (Window_t* owner = Window_t::FromWidget(w)) WindowBridge_t::Command(*owner, code);
    };
    auto notify = [w](std::int32_t code, std::int64_t detail) {
        if (Window_t* owner = Window_t::FromWidget(w)) WindowBridge_t::Notify(*owner, code, detail);
    };
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // clicked also fires for Click() but not for SetCheck, so setting a state from code sends
        // no kBnClicked.
        QObject::connect(b, &QAbstractButton::clicked, b, [command] { command(kBnClicked); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textChanged, e, [command] { command(kEnChange); });
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(t, &QPlainTextEdit::textChanged, t, [command] { command(kEnChange); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // activated and textEdited come from the user alone, so SetCurSel and a text set by code
        // send no notice.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [command] { command(kCbnSelChange); });
        if (c->lineEdit()) QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [command] { command(kCbnEditChange); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // The selected rows hear of a change before the owner is told of it (the tree's own
        // notice of it comes before either).
        SelectedRows_t::Of(*tree);
        // The detail -1 names no row: one selection change may cover many, so the owner has to ask
        // the list.
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree, [notify] { notify(kLvnItemChanged, -1); });
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [notify, tree](QTreeWidgetItem* item, int) {
            notify(kNmDblClk, tree->indexOfTopLevelItem(item));
        });
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [notify](int c) { notify(kLvnColumnClick, c); });
        QObject::connect(tree->header(), &QHeaderView::sectionMoved, tree, [notify](int c, int, int) { notify(kHdnEndDrag, c); });
    } else if (auto* view = qobject_cast<QTreeView*>(w); view && view->selectionModel()) {
        // A list of flat rows.
        SelectedRows_t::Of(*view);
        // Plain tree views arrive here: QTreeWidget is a QTreeView too and was taken by the branch
        // above. A view without a model has no selection model and is not wired, so the model has
        // to be set first.
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [notify] { notify(kLvnItemChanged, -1); });
        QObject::connect(view, &QAbstractItemView::doubleClicked, view, [notify](const QModelIndex& index) { notify(kNmDblClk, index.row()); });
        QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [notify](int c) { notify(kLvnColumnClick, c); });
        QObject::connect(view->header(), &QHeaderView::sectionMoved, view, [notify](int c, int, int) { notify(kHdnEndDrag, c); });
    } else if (auto* bar = w->findChild<QTabBar*>("palTabBar", Qt::FindDirectChildrenOnly)) {
        // currentChanged also fires for changes by code, which is why TabControl_t blocks the
        // bar's signals in InsertItem and SetCurSel.
        QObject::connect(bar, &QTabBar::currentChanged, bar, [notify](int i) { notify(kTcnSelChange, i); });
    }
}

// Chooses the wrapper by the widget's Qt class; a widget that fits no test becomes a plain
// Window_t. The tab test looks for the named child bar, since a tab control's frame is an ordinary
// QWidget.
std::unique_ptr<Window_t> MakeDefaultControl(QWidget* w)
{
    std::unique_ptr<Window_t> control;
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w)) control = std::make_unique<Button_t>();
    else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) control = std::make_unique<Edit_t>();
    else if (qobject_cast<QComboBox*>(w)) control = std::make_unique<ComboBox_t>();
    else if (qobject_cast<QListWidget*>(w)) control = std::make_unique<ListBox_t>();
    else if (qobject_cast<QTreeWidget*>(w)) control = std::make_unique<ListView_t>();
    else if (qobject_cast<QProgressBar*>(w)) control = std::make_unique<Progress_t>();
    else if (qobject_cast<QDateTimeEdit*>(w)) control = std::make_unique<DateTimePicker_t>();
    else if (qobject_cast<QLabel*>(w)) control = std::make_unique<Static_t>();
    else if (w->findChild<QTabBar*>("palTabBar", Qt::FindDirectChildrenOnly)) control = std::make_unique<TabControl_t>();
    else if (qobject_cast<QSizeGrip*>(w)) control = std::make_unique<SizeGripCtrl_t>();
    else control = std::make_unique<Window_t>();
    control->Attach(w);
    return control;
}

// Binds a typed control to the widget of an item the dialog already has. It fails, leaving control
// unbound, when the dialog knows no such id; a control that already has a window is refused rather
// than moved.
bool BindItem(Window_t& dialog, std::int32_t id, Window_t& control)
{
    if (control.HasWindow()) return false;
    Window_t* item = dialog.GetDlgItem(id);
    if (!item) return false;
    return control.Attach(item->GetWidget());
}

// --- buttons

bool Button_t::Create(Window_t& parent, Kind_t kind, const std::string& text, const Rect_t& rect, std::int32_t id)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    QWidget* w = nullptr;
    switch (kind) {
    case Kind_t::kPush: w = new QPushButton(Q(text), parent.GetWidget()); break;
    case Kind_t::kCheck: w = new QCheckBox(Q(text), parent.GetWidget()); break;
    case Kind_t::kRadio: {
        auto* radio = new QRadioButton(Q(text), parent.GetWidget());
        // Qt would group the radio buttons of one parent and clear the others on a click. With
        // that off, no sibling changes by itself.
        radio->setAutoExclusive(false);
        w = radio;
        break;
    }
    case Kind_t::kGroupBox: w = new QGroupBox(Q(text), parent.GetWidget()); break;
    }
    Place(w, rect, id);
    AdoptWidget(w, Window_t::Kind_t::kNative, true);
    return true;
}

QAbstractButton* Button_t::Button() const { return qobject_cast<QAbstractButton*>(GetWidget()); }

// A check box goes first because its third state is lost in isChecked. Push buttons that cannot be
// checked, group boxes and an object without a widget answer kBstUnchecked.
int Button_t::GetCheck() const
{
    if (auto* c = qobject_cast<QCheckBox*>(GetWidget())) {
        switch (c->checkState()) {
        case Qt::Checked: return kBstChecked;
        case Qt::PartiallyChecked: return kBstIndeterminate;
        default: return kBstUnchecked;
        }
    }
    QAbstractButton* b = Button();
    return b && b->isCheckable() && b->isChecked() ? kBstChecked : kBstUnchecked;
}

void Button_t::SetCheck(int state)
{
    if (auto* c = qobject_cast<QCheckBox*>(GetWidget())) {
        // Qt::PartiallyChecked also switches the box to three states, so later clicks by the user
        // go through the middle state as well.
        c->setCheckState(state == kBstChecked ? Qt::Checked : state == kBstIndeterminate ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    if (QAbstractButton* b = Button(); b && b->isCheckable()) b->setChecked(state == kBstChecked);
}

void Button_t::Click()
{
    if (QAbstractButton* b = Button()) b->click();
}

bool Button_t::IsPushButton() const { return qobject_cast<QPushButton*>(GetWidget()) != nullptr; }
bool Button_t::IsRadio() const { return qobject_cast<QRadioButton*>(GetWidget()) != nullptr; }
bool Button_t::IsCheckBox() const { return qobject_cast<QCheckBox*>(GetWidget()) != nullptr; }

void Button_t::SetIcon(const QImage& image)
{
    if (QAbstractButton* b = Button()) {
        b->setIcon(QIcon(QPixmap::fromImage(image)));
        // Qt scales an icon down to the button's icon size, so the size follows the image to show
        // it whole. A null image clears the icon and leaves the size.
        if (!image.isNull()) b->setIconSize(image.size());
    }
}

bool Button_t::OnKeyDown(const KeyInput_t&) { return false; }

// --- edits

bool Edit_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool multiLine, bool readOnly)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    QWidget* w = nullptr;
    if (multiLine) {
        auto* e = new QPlainTextEdit(parent.GetWidget());
        e->setReadOnly(readOnly);
        w = e;
    } else {
        auto* e = new QLineEdit(parent.GetWidget());
        e->setReadOnly(readOnly);
        w = e;
    }
    Place(w, rect, id);
    AdoptWidget(w, Window_t::Kind_t::kNative, true);
    return true;
}

QLineEdit* Edit_t::LineEdit() const { return qobject_cast<QLineEdit*>(GetWidget()); }
QPlainTextEdit* Edit_t::TextEdit() const { return qobject_cast<QPlainTextEdit*>(GetWidget()); }

// A start below zero drops the selection; an end below zero or past the text means its end. In
// "hello", SetSel(1, -1) gives end 5, so a selection of 4 characters from position 1.
void Edit_t::SetSel(std::int32_t start, std::int32_t end)
{
    if (QLineEdit* e = LineEdit()) {
        const int len = e->text().size();
        if (start < 0) { e->deselect(); return; }
        if (end < 0 || end > len) end = len;
        e->setSelection(std::min(start, len), end - std::min(start, len));
    } else if (QPlainTextEdit* t = TextEdit()) {
        QTextCursor c = t->textCursor();
        // characterCount includes the closing paragraph mark that a document has even when empty,
        // so one less is the last position a cursor can take.
        const int len = t->document()->characterCount() - 1;
        if (start < 0) { c.clearSelection(); t->setTextCursor(c); return; }
        if (end < 0 || end > len) end = len;
        c.setPosition(std::min(start, len));
        // The first setPosition moves anchor and cursor, this one the cursor alone; the text
        // between is selected, with the caret at end.
        c.setPosition(end, QTextCursor::KeepAnchor);
        t->setTextCursor(c);
    }
}

// Without a selection both values are the caret position, for either kind of edit. With one, start
// is the smaller position, wherever the caret stands. An object without an edit gives 0 and 0.
void Edit_t::GetSel(std::int32_t& start, std::int32_t& end) const
{
    start = end = 0;
    if (QLineEdit* e = LineEdit()) {
        if (e->hasSelectedText()) { start = e->selectionStart(); end = start + e->selectedText().size(); }
        else start = end = e->cursorPosition();
    } else if (QPlainTextEdit* t = TextEdit()) {
        const QTextCursor c = t->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
}

void Edit_t::ReplaceSel(const std::string& text)
{
    if (QLineEdit* e = LineEdit()) e->insert(Q(text));
    else if (QPlainTextEdit* t = TextEdit()) t->insertPlainText(Q(text));
}

void Edit_t::SetReadOnly(bool readOnly)
{
    if (QLineEdit* e = LineEdit()) e->setReadOnly(readOnly);
    else if (QPlainTextEdit* t = TextEdit()) t->setReadOnly(readOnly);
}

bool Edit_t::IsReadOnly() const
{
    if (QLineEdit* e = LineEdit()) return e->isReadOnly();
    if (QPlainTextEdit* t = TextEdit()) return t->isReadOnly();
    return false;
}

bool Edit_t::IsMultiLine() const { return TextEdit() != nullptr; }

// Counts paragraphs, so a long line wrapped on screen counts once and an empty multi-line edit has
// one line.
std::int32_t Edit_t::GetLineCount() const
{
    if (QPlainTextEdit* t = TextEdit()) return t->document()->blockCount();
    return LineEdit() ? 1 : 0;
}

void Edit_t::SetLimitText(std::int32_t characters)
{
    if (QLineEdit* e = LineEdit()) e->setMaxLength(characters > 0 ? characters : 32767);
}

void Edit_t::ScrollCaret()
{
    if (QPlainTextEdit* t = TextEdit()) t->ensureCursorVisible();
}

// --- combo boxes

bool ComboBox_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool editable)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* c = new QComboBox(parent.GetWidget());
    // Made editable before Place, because WireControl connects kCbnEditChange just when the line
    // edit exists.
    c->setEditable(editable);
    // Enter in an editable box would otherwise add the typed text as a new item.
    c->setInsertPolicy(QComboBox::NoInsert);
    Place(c, rect, id);
    AdoptWidget(c, Window_t::Kind_t::kNative, true);
    return true;
}

QComboBox* ComboBox_t::Combo() const { return qobject_cast<QComboBox*>(GetWidget()); }

std::int32_t ComboBox_t::AddString(const std::string& text)
{
    QComboBox* c = Combo();
    if (!c) return -1;
    c->addItem(Q(text));
    return c->count() - 1;
}

std::int32_t ComboBox_t::InsertString(std::int32_t index, const std::string& text)
{
    QComboBox* c = Combo();
    if (!c) return -1;
    if (index < 0 || index > c->count()) index = c->count();
    c->insertItem(index, Q(text));
    return index;
}

void ComboBox_t::DeleteString(std::int32_t index)
{
    if (QComboBox* c = Combo()) c->removeItem(index);
}

void ComboBox_t::ResetContent()
{
    if (QComboBox* c = Combo()) c->clear();
}

std::int32_t ComboBox_t::GetCount() const { return Combo() ? Combo()->count() : 0; }
std::int32_t ComboBox_t::GetCurSel() const { return Combo() ? Combo()->currentIndex() : -1; }

void ComboBox_t::SetCurSel(std::int32_t index)
{
    if (QComboBox* c = Combo()) c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

std::string ComboBox_t::GetLBText(std::int32_t index) const
{
    QComboBox* c = Combo();
    if (!c || index < 0 || index >= c->count()) return {};
    return c->itemText(index).toStdString();
}

// Searches the items after start, wrapping round so that start itself comes last: with 4 items and
// start 2 the order is 3, 0, 1, 2. A start of -1 begins at item 0. Case is ignored, and an empty
// list gives -1 without reaching the division by n.
std::int32_t ComboBox_t::FindString(std::int32_t start, const std::string& prefix) const
{
    QComboBox* c = Combo();
    if (!c) return -1;
    const QString p = Q(prefix);
    const int n = c->count();
    for (int k = 0; k < n; ++k) {
        const int i = (start + 1 + k) % n;
        if (c->itemText(i).startsWith(p, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

std::int32_t ComboBox_t::SelectString(std::int32_t start, const std::string& prefix)
{
    const std::int32_t i = FindString(start, prefix);
    if (i >= 0) SetCurSel(i);
    return i;
}

void ComboBox_t::SetItemData(std::int32_t index, std::int64_t data)
{
    if (QComboBox* c = Combo()) c->setItemData(index, QVariant::fromValue<qlonglong>(data), kItemDataRole);
}

std::int64_t ComboBox_t::GetItemData(std::int32_t index) const
{
    QComboBox* c = Combo();
    return c ? c->itemData(index, kItemDataRole).toLongLong() : 0;
}

bool ComboBox_t::IsEditable() const { return Combo() && Combo()->isEditable(); }

void ComboBox_t::ShowDropDown(bool show)
{
    if (QComboBox* c = Combo()) {
        if (show) c->showPopup();
        else c->hidePopup();
    }
}

// --- list boxes

bool ListBox_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* l = new QListWidget(parent.GetWidget());
    Place(l, rect, id);
    AdoptWidget(l, Window_t::Kind_t::kNative, true);
    return true;
}

QListWidget* ListBox_t::List() const { return qobject_cast<QListWidget*>(GetWidget()); }

std::int32_t ListBox_t::AddString(const std::string& text)
{
    QListWidget* l = List();
    if (!l) return -1;
    l->addItem(Q(text));
    return l->count() - 1;
}

void ListBox_t::ResetContent()
{
    if (QListWidget* l = List()) l->clear();
}

std::int32_t ListBox_t::GetCount() const { return List() ? List()->count() : 0; }
std::int32_t ListBox_t::GetCurSel() const { return List() ? List()->currentRow() : -1; }

void ListBox_t::SetCurSel(std::int32_t index)
{
    if (QListWidget* l = List()) l->setCurrentRow(index);
}

std::string ListBox_t::GetText(std::int32_t index) const
{
    QListWidget* l = List();
    if (!l || !l->item(index)) return {};
    return l->item(index)->text().toStdString();
}

// --- static texts

bool Static_t::Create(Window_t& parent, const std::string& text, const Rect_t& rect, std::int32_t id)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* l = new QLabel(Q(text), parent.GetWidget());
    Place(l, rect, id);
    AdoptWidget(l, Window_t::Kind_t::kNative, true);
    return true;
}

QLabel* Static_t::Label() const { return qobject_cast<QLabel*>(GetWidget()); }

void Static_t::SetImage(const QImage& image)
{
    if (QLabel* l = Label()) l->setPixmap(QPixmap::fromImage(image));
}

// --- progress bars

bool Progress_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* b = new QProgressBar(parent.GetWidget());
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    Place(b, rect, id);
    AdoptWidget(b, Window_t::Kind_t::kNative, true);
    return true;
}

QProgressBar* Progress_t::Bar() const { return qobject_cast<QProgressBar*>(GetWidget()); }

void Progress_t::SetRange(std::int32_t lower, std::int32_t upper)
{
    if (QProgressBar* b = Bar()) b->setRange(lower, upper);
}

void Progress_t::GetRange(std::int32_t& lower, std::int32_t& upper) const
{
    lower = upper = 0;
    if (QProgressBar* b = Bar()) { lower = b->minimum(); upper = b->maximum(); }
}

// Returns the position before the change. The clamp matters because QProgressBar ignores a value
// outside its range instead of stopping at the end.
std::int32_t Progress_t::SetPos(std::int32_t position)
{
    QProgressBar* b = Bar();
    if (!b) return 0;
    const std::int32_t previous = GetPos();
    b->setValue(std::clamp(position, b->minimum(), b->maximum()));
    return previous;
}

// A reset QProgressBar holds a value one below its minimum, for instance after setRange leaves the
// old value outside; the minimum is reported then.
std::int32_t Progress_t::GetPos() const
{
    QProgressBar* b = Bar();
    if (!b) return 0;
    return b->value() < b->minimum() ? b->minimum() : b->value();
}

std::int32_t Progress_t::StepIt()
{
    QProgressBar* b = Bar();
    if (!b) return 0;
    std::int32_t next = GetPos() + step_;
    // With range 0 to 100, position 95 and step 10, next is 105 and becomes 5. Landing on 100
    // exactly does not wrap.
    if (next > b->maximum()) next = b->minimum() + (next - b->maximum());  // wraps as the control does
    return SetPos(next);
}

// --- report lists

namespace {

Qt::Alignment AlignmentOf(std::uint32_t format)
{
    Qt::Alignment align = Qt::AlignLeft;
    if ((format & kLvcfmtJustifyMask) == kLvcfmtRight) align = Qt::AlignRight;
    else if ((format & kLvcfmtJustifyMask) == kLvcfmtCenter) align = Qt::AlignHCenter;
    return align | Qt::AlignVCenter;
}

// True when order names each of 0 to n - 1 once: for n = 3, {2, 0, 1} passes and {0, 0, 1} fails
// on the second 0. ReorderItems and SetColumnOrder use the values as indexes without a further
// test, so they depend on it.
bool IsPermutation(const std::vector<std::int32_t>& order, std::size_t n)
{
    if (order.size() != n) return false;
    std::vector<bool> seen(n, false);
    for (const std::int32_t i : order) {
        if (i < 0 || static_cast<std::size_t>(i) >= n || seen[static_cast<std::size_t>(i)]) return false;
        seen[static_cast<std::size_t>(i)] = true;
    }
    return true;
}

} // namespace

namespace {

void SetUpReportView(QTreeView* t, bool singleSelection)
{
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->header()->setSectionsMovable(true);
    // A click on a column's header is the list's notice (the page sorts by it).
    t->header()->setSectionsClickable(true);
    // Otherwise Qt would stretch the last column to fill the view, and its width would no longer
    // be the one that was set.
    t->header()->setStretchLastSection(false);
}

} // namespace

// The model is set here, before WireControl gets the view, since setModel is what creates the
// selection model whose signal gets connected. The view is the model's parent and deletes it.
QTreeView* ListView_t::MakeFlatView(QWidget* parent)
{
    auto* t = new QTreeView(parent);
    model_ = new ListModel_t(t);
    t->setModel(model_);
    return t;
}

bool ListView_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool singleSelection, bool flatRows)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    QTreeView* t = nullptr;
    if (flatRows) {
        t = MakeFlatView(parent.GetWidget());
    } else {
        auto* tree = new QTreeWidget(parent.GetWidget());
        tree->setColumnCount(0);
        tree->setHeaderLabels({});
        t = tree;
    }
    SetUpReportView(t, singleSelection);
    Place(t, rect, id);
    AdoptWidget(t, Window_t::Kind_t::kNative, true);
    return true;
}

// Swaps the item list a dialog template made for a flat-row view at the same place, with the same
// id, focus policy and selection mode. The settings are read from made before it is deleted; no
// pointer to it may be used afterwards.
bool ListView_t::BindFlatRows(Window_t& dialog, std::int32_t id)
{
    if (HasWindow()) return false;
    Window_t* item = dialog.GetDlgItem(id);
    auto* made = item != nullptr ? qobject_cast<QTreeWidget*>(item->GetWidget()) : nullptr;
    // Only a list still as its template made it.
    if (made == nullptr || made->topLevelItemCount() > 0 || made->columnCount() > 0) return false;
    QTreeView* t = MakeFlatView(made->parentWidget());
    SetUpReportView(t, made->selectionMode() == QAbstractItemView::SingleSelection);
    t->setGeometry(made->geometry());
    t->setProperty(kControlsIdProperty, id);
    t->setFocusPolicy(made->focusPolicy());
    t->setEnabled(made->isEnabled());
    t->stackUnder(made);
    // The new list takes the made one's place in the focus chain, then the made one goes.
    QWidget::setTabOrder(made, t);
    // isHidden tells whether the list itself was hidden; isVisible would be false for any list
    // while the dialog is not shown yet.
    t->setVisible(!made->isHidden());
    delete made;
    WireControl(t);
    AdoptWidget(t, Window_t::Kind_t::kNative, false);
    return true;
}

// Null for a flat list, whose view is no QTreeWidget; code that uses Tree() without a test runs
// where FlatRows() is null and View() is not.
QTreeWidget* ListView_t::Tree() const { return qobject_cast<QTreeWidget*>(GetWidget()); }
QTreeView* ListView_t::View() const { return qobject_cast<QTreeView*>(GetWidget()); }
QHeaderView* ListView_t::Header() const { return View() ? View()->header() : nullptr; }
bool ListView_t::HasHeader() const { return Header() != nullptr; }
// The switch between the two kinds of list: non-null means flat rows. The View() test keeps the
// model from being used once the object has no tree view.
ListModel_t* ListView_t::FlatRows() const noexcept { return View() ? model_.data() : nullptr; }

std::int32_t ListView_t::GetColumnCount() const { return static_cast<std::int32_t>(columns_.size()); }

// For item lists. It expects the larger column count in both directions: InsertColumn calls it
// after growing columns_, DeleteColumn before shrinking it. The rows' values and images do not
// move, as they belong to column 0 whatever text it shows.
void ListView_t::ShiftItemColumns(std::int32_t index, bool insert)
{
    QTreeWidget* t = Tree();
    QTreeWidgetItem* header = t->headerItem();
    const int last = GetColumnCount() - 1;
    // Columns are logical indexes of the tree: the texts right of index move by one.
    auto move = [t](QTreeWidgetItem* item, int to, int from) {
        item->setText(to, item->text(from));
        item->setTextAlignment(to, Qt::Alignment(item->textAlignment(from)));
        (void)t;
    };
    if (insert) {
        // Runs from the right so that no text is overwritten before it was copied: inserting at 1
        // into three columns gives last = 3 and moves 2 to 3, then 1 to 2.
        for (int c = last; c > index; --c) {
            move(header, c, c - 1);
            for (int r = 0; r < t->topLevelItemCount(); ++r) move(t->topLevelItem(r), c, c - 1);
        }
        // Column index still holds the text that moved right, so it is emptied in the rows; the
        // header's text is set by SetColumn afterwards.
        for (int r = 0; r < t->topLevelItemCount(); ++r) t->topLevelItem(r)->setText(index, QString());
    } else {
        // Texts and alignments alike: the column right of a deleted one keeps its own.
        for (int c = index; c < last; ++c) {
            move(header, c, c + 1);
            for (int r = 0; r < t->topLevelItemCount(); ++r) move(t->topLevelItem(r), c, c + 1);
        }
    }
}

// For flat rows; model_ is used unchecked. Rows are remembered by number, which holds because
// change alters columns and must leave the rows as they are.
void ListView_t::KeepingRowStates(const std::function<void()>& change)
{
    // The selection model forgets the rows' selection when the columns change.
    QItemSelectionModel* selection = View()->selectionModel();
    const QModelIndexList selected = selection->selectedRows();
    const int current = selection->currentIndex().isValid() ? selection->currentIndex().row() : -1;
    change();
    QItemSelection rows;
    for (const QModelIndex& i : selected) rows.select(model_->index(i.row(), 0), model_->index(i.row(), 0));
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate puts the focus back without touching the selection just restored.
    if (current >= 0) selection->setCurrentIndex(model_->index(current, 0), QItemSelectionModel::NoUpdate);
}

void ListView_t::KeepingColumnLayout(std::int32_t index, bool insert, const std::function<void()>& change)
{
    // A column is inserted or deleted by its index; the others keep the places the user dragged
    // them to and the widths they have (the items' columns move their texts, not the header's
    // sections, so both are put back).
    std::vector<std::int32_t> order;
    GetColumnOrder(order);
    std::vector<std::int32_t> widths;
    for (std::int32_t c = 0; c < GetColumnCount(); ++c) widths.push_back(GetColumnWidth(c));
    change();
    if (insert) {
        // With the order {2, 0, 1} and an insert at 1, the old indexes become {3, 0, 2} and the
        // new column goes in at place 1: {3, 1, 0, 2}.
        for (auto& o : order)
            if (o >= index) ++o;
        order.insert(order.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), order.size()), index);
        // The new column's width was set by change, so it is read now; the others were read
        // before.
        widths.insert(widths.begin() + index, GetColumnWidth(index));
    } else {
        // The reverse: deleting column 1 from {3, 1, 0, 2} leaves {3, 0, 2}, which renumbers to
        // {2, 0, 1}. The column has to be found, which is why DeleteColumn checks the range first.
        order.erase(std::find(order.begin(), order.end(), index));
        for (auto& o : order)
            if (o > index) --o;
        widths.erase(widths.begin() + index);
    }
    for (std::int32_t c = 0; c < GetColumnCount(); ++c) Header()->resizeSection(c, widths[static_cast<std::size_t>(c)]);
    SetColumnOrder(order);
}

// An index past the end appends; a negative one gives -1. columns_ grows first because
// ShiftItemColumns, SetColumn and the tree's new column count go by GetColumnCount().
std::int32_t ListView_t::InsertColumn(std::int32_t index, const ListColumn_t& column)
{
    if (!View() || index < 0) return -1;
    index = std::min(index, GetColumnCount());
    KeepingColumnLayout(index, true, [this, index, &column] {
        columns_.insert(columns_.begin() + index, column);
        if (ListModel_t* m = FlatRows()) {
            KeepingRowStates([m, index] { m->InsertColumn(index); });
        } else {
            Tree()->setColumnCount(GetColumnCount());
            ShiftItemColumns(index, true);
        }
        SetColumn(index, column);
    });
    return index;
}

bool ListView_t::DeleteColumn(std::int32_t index)
{
    if (!View() || index < 0 || index >= GetColumnCount()) return false;
    KeepingColumnLayout(index, false, [this, index] {
        if (ListModel_t* m = FlatRows()) {
            KeepingRowStates([m, index] { m->RemoveColumn(index); });
            columns_.erase(columns_.begin() + index);
        } else {
            // The shift needs the old count to reach the last column. The tree drops its last
            // column afterwards, which by then is either the deleted one or a leftover of the one
            // moved left.
            ShiftItemColumns(index, false);
            columns_.erase(columns_.begin() + index);
            Tree()->setColumnCount(GetColumnCount());
        }
    });
    // Header icons were not shifted with the texts, so they are set anew from columns_.
    RefreshHeaderImages();
    return true;
}

bool ListView_t::GetColumn(std::int32_t index, ListColumn_t& column) const
{
    if (index < 0 || index >= GetColumnCount()) return false;
    column = columns_[static_cast<std::size_t>(index)];
    // Asked from the header, since the user may have dragged the column to another width than the
    // stored one.
    column.width = GetColumnWidth(index);
    return true;
}

// Replaces the whole record, except that a width of zero or less keeps the present one. The
// alignment has to reach each row of an item list, as the items store their own; the flat model
// gets it once for the column.
bool ListView_t::SetColumn(std::int32_t index, const ListColumn_t& column)
{
    QTreeView* t = View();
    if (!t || index < 0 || index >= GetColumnCount()) return false;
    ListColumn_t& c = columns_[static_cast<std::size_t>(index)];
    const std::int32_t width = GetColumnWidth(index);
    c = column;
    c.width = column.width > 0 ? column.width : width;
    const Qt::Alignment align = AlignmentOf(c.format);
    if (ListModel_t* m = FlatRows()) {
        ListModel_t::Column_t& shown = m->Columns()[static_cast<std::size_t>(index)];
        shown.text = Q(c.text);
        shown.alignment = align;
        m->ColumnsChanged(GetColumnCount());
    } else {
        QTreeWidget* tree = Tree();
        QTreeWidgetItem* header = tree->headerItem();
        header->setText(index, Q(c.text));
        header->setTextAlignment(index, align);
        for (int r = 0; r < tree->topLevelItemCount(); ++r) tree->topLevelItem(r)->setTextAlignment(index, align);
    }
    if (column.width > 0) t->header()->resizeSection(index, column.width);
    RefreshHeaderImages();
    return true;
}

std::int32_t ListView_t::GetColumnWidth(std::int32_t index) const
{
    if (!Header() || index < 0 || index >= GetColumnCount()) return 0;
    return Header()->sectionSize(index);
}

bool ListView_t::SetColumnWidth(std::int32_t index, std::int32_t width)
{
    if (!Header() || index < 0 || index >= GetColumnCount()) return false;
    Header()->resizeSection(index, std::max(0, width));
    columns_[static_cast<std::size_t>(index)].width = width;
    return true;
}

bool ListView_t::GetColumnOrder(std::vector<std::int32_t>& order) const
{
    order.clear();
    QHeaderView* h = Header();
    if (!h) return false;
    for (int v = 0; v < GetColumnCount(); ++v) order.push_back(h->logicalIndex(v));
    return true;
}

bool ListView_t::SetColumnOrder(const std::vector<std::int32_t>& order)
{
    QHeaderView* h = Header();
    if (!h || !IsPermutation(order, columns_.size())) return false;
    // Places are filled from the left. The section for place v lies at v or to the right of it, so
    // moving it leaves the places already filled alone. Qt reports real moves through
    // sectionMoved, so the owner gets kHdnEndDrag for these too.
    for (std::size_t v = 0; v < order.size(); ++v) h->moveSection(h->visualIndex(order[v]), static_cast<int>(v));
    return true;
}

std::shared_ptr<const ImageList_t> ListView_t::SetHeaderImageList(std::shared_ptr<const ImageList_t> images)
{
    auto previous = std::exchange(headerImages_, std::move(images));
    RefreshHeaderImages();
    return previous;
}

std::shared_ptr<const ImageList_t> ListView_t::SetImageList(std::shared_ptr<const ImageList_t> images)
{
    // Passed on before images is moved away in the next line. Item lists take their icons when a
    // row is made, so rows already there keep the pictures they have.
    if (ListModel_t* m = FlatRows()) m->SetImages(images);
    return std::exchange(images_, std::move(images));
}

void ListView_t::RefreshHeaderImages()
{
    if (!View()) return;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const ListColumn_t& col = columns_[static_cast<std::size_t>(c)];
        // Stays null unless the format asks for a picture, the image list exists and the number is
        // not negative; setting a null icon removes an earlier picture.
        QIcon icon;
        if ((col.format & kLvcfmtImage) && headerImages_ && col.image >= 0) {
            const QImage& image = headerImages_->Get(col.image);
            if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
        }
        if (ListModel_t* m = FlatRows()) m->Columns()[static_cast<std::size_t>(c)].icon = icon;
        else Tree()->headerItem()->setIcon(c, icon);
    }
    if (ListModel_t* m = FlatRows()) m->ColumnsChanged(GetColumnCount());
}

std::int32_t ListView_t::GetItemCount() const
{
    if (ListModel_t* m = FlatRows()) return m->rowCount();
    return Tree() ? Tree()->topLevelItemCount() : 0;
}

std::int32_t ListView_t::InsertItem(std::int32_t index, const std::string& text, std::int32_t image)
{
    if (!View()) return -1;
    index = std::clamp(index, 0, GetItemCount());
    if (ListModel_t* m = FlatRows()) {
        ListModel_t::Row_t row;
        // At least one text even before the first column exists, as the next line writes texts[0].
        row.texts.resize(static_cast<std::size_t>(std::max(1, GetColumnCount())));
        row.texts[0] = Q(text);
        row.image = image;
        m->InsertRow(index, std::move(row));
    } else {
        Tree()->insertTopLevelItem(index, MakeItem(text, image));
    }
    return index;
}

void ListView_t::AppendItems(const std::vector<Row_t>& rows)
{
    if (ListModel_t* m = FlatRows()) {
        std::vector<ListModel_t::Row_t> flat(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            flat[r].texts.reserve(rows[r].texts.size());
            for (const std::string& text : rows[r].texts) flat[r].texts.push_back(Q(text));
            flat[r].image = rows[r].image;
            flat[r].data = rows[r].data;
        }
        m->AppendRows(std::move(flat));
        return;
    }
    QTreeWidget* t = Tree();
    if (!t) return;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    std::map<std::int32_t, QIcon> icons;  // one picture of each image for all its rows
    for (const Row_t& row : rows) {
        // The image is passed as -1 so that MakeItem builds no icon of its own; the icons map
        // makes one per image number, so 100 rows with the same image share one.
        QTreeWidgetItem* item = MakeItem(row.texts.empty() ? std::string() : row.texts[0], -1);
        if (row.image >= 0 && images_) {
            auto icon = icons.find(row.image);
            if (icon == icons.end()) {
                const QImage& i = images_->Get(row.image);
                icon = icons.emplace(row.image, i.isNull() ? QIcon() : QIcon(QPixmap::fromImage(i))).first;
            }
            if (!icon->second.isNull()) item->setIcon(0, icon->second);
        }
        for (std::size_t c = 1; c < row.texts.size(); ++c) item->setText(static_cast<int>(c), Q(row.texts[c]));
        item->setData(0, kItemDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(row.data)));
        items.append(item);
    }
    t->addTopLevelItems(items);
}

// order[i] names the old row that is to stand at place i: {2, 0, 1} puts old row 2 on top.
// Anything but a permutation is refused before a row moves.
bool ListView_t::ReorderItems(const std::vector<std::int32_t>& order)
{
    if (!View() || !IsPermutation(order, static_cast<std::size_t>(GetItemCount()))) return false;
    if (ListModel_t* m = FlatRows()) {
        m->Reorder(order);
        return true;
    }
    QTreeWidget* t = Tree();
    bool ranked = true;
    for (std::size_t i = 0; i < order.size() && ranked; ++i) {
        QTreeWidgetItem* item = t->topLevelItem(order[i]);
        // With that order old row 2 gets rank 0, old row 0 rank 1 and old row 1 rank 2, so sorting
        // by rising rank yields it.
        if (item->type() == ListItem_t::kType) static_cast<ListItem_t*>(item)->rank = static_cast<std::int32_t>(i);
        else ranked = false;
    }
    // Each row needs a rank, or mixed rows would fall back to Qt's own comparison. A list with
    // sorting switched on takes the other way below.
    if (ranked && !t->isSortingEnabled()) {
        // byRank is shared by all lists, so it is on just during this sort; left on, later
        // comparisons would use old ranks.
        ListItem_t::byRank = true;
        t->invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
        ListItem_t::byRank = false;
        return true;
    }
    // takeChildren hands the items over without deleting them, but rows removed from the list lose
    // their selection, which the sort above keeps.
    const QList<QTreeWidgetItem*> before = t->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> after;
    after.reserve(before.size());
    for (const std::int32_t i : order) after.append(before[i]);
    t->addTopLevelItems(after);
    return true;
}

// Returns an item that nobody owns yet; the caller has to hand it to the tree. Alignment is set
// here because a tree item keeps its own; columns added later are covered by SetColumn.
QTreeWidgetItem* ListView_t::MakeItem(const std::string& text, std::int32_t image) const
{
    auto* item = new ListItem_t;
    item->setText(0, Q(text));
    for (int c = 0; c < GetColumnCount(); ++c) item->setTextAlignment(c, AlignmentOf(columns_[static_cast<std::size_t>(c)].format));
    item->setData(0, kItemDataRole, QVariant::fromValue<qlonglong>(0));
    if (image >= 0 && images_) {
        const QImage& i = images_->Get(image);
        if (!i.isNull()) item->setIcon(0, QIcon(QPixmap::fromImage(i)));
    }
    return item;
}

// Column 0 is accepted even without columns, matching the one text InsertItem makes.
bool ListView_t::SetItemText(std::int32_t row, std::int32_t column, const std::string& text)
{
    if (!View() || row < 0 || row >= GetItemCount() || column < 0 || column >= std::max(1, GetColumnCount())) return false;
    if (ListModel_t* m = FlatRows()) m->SetText(row, column, Q(text));
    else Tree()->topLevelItem(row)->setText(column, Q(text));
    return true;
}

std::string ListView_t::GetItemText(std::int32_t row, std::int32_t column) const
{
    if (!View() || row < 0 || row >= GetItemCount() || column < 0) return {};
    if (ListModel_t* m = FlatRows()) return m->Text(row, column).toStdString();
    return Tree()->topLevelItem(row)->text(column).toStdString();
}

bool ListView_t::SetItemData(std::int32_t row, std::intptr_t data)
{
    if (!View() || row < 0 || row >= GetItemCount()) return false;
    if (ListModel_t* m = FlatRows()) m->SetData(row, data);
    else Tree()->topLevelItem(row)->setData(0, kItemDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
    return true;
}

std::intptr_t ListView_t::GetItemData(std::int32_t row) const
{
    if (!View() || row < 0 || row >= GetItemCount()) return 0;
    if (ListModel_t* m = FlatRows()) return m->Rows()[static_cast<std::size_t>(row)].data;
    return static_cast<std::intptr_t>(Tree()->topLevelItem(row)->data(0, kItemDataRole).toLongLong());
}

bool ListView_t::DeleteItem(std::int32_t row)
{
    if (!View() || row < 0 || row >= GetItemCount()) return false;
    // For an item list takeTopLevelItem only detaches the row; the delete is what frees it.
    if (ListModel_t* m = FlatRows()) m->RemoveRow(row);
    else delete Tree()->takeTopLevelItem(row);
    return true;
}

bool ListView_t::DeleteAllItems()
{
    if (!View()) return false;
    if (ListModel_t* m = FlatRows()) m->SetRows({});
    else Tree()->clear();
    return true;
}

SelectedRows_t& ListView_t::SelectedRows() const
{
    // Kept beside the list: a walk over the rows asks for it at every row.
    if (selected_ == nullptr || selected_->parent() != View()) selected_ = &SelectedRows_t::Of(*View());
    return *selected_;
}

bool ListView_t::IsRowSelected(std::int32_t row) const { return SelectedRows().Has(row); }

std::int32_t ListView_t::CurrentRow() const
{
    const QModelIndex current = View()->currentIndex();
    return current.isValid() && !current.parent().isValid() ? current.row() : -1;
}

// Looks strictly after start, so -1 asks for the first match, and passing the last result on walks
// through the list until -1 comes back. With kLvniFocused there is one candidate, which has to lie
// after start and, if asked, be selected.
std::int32_t ListView_t::GetNextItem(std::int32_t start, std::uint32_t flags) const
{
    if (!View()) return -1;
    const std::int32_t after = std::max(-1, start);
    if (flags & kLvniFocused) {
        const std::int32_t current = CurrentRow();
        if (current <= after || current >= GetItemCount()) return -1;
        return (flags & kLvniSelected) && !IsRowSelected(current) ? -1 : current;
    }
    if (flags & kLvniSelected) return SelectedRows().Next(after);
    return after + 1 < GetItemCount() ? after + 1 : -1;
}

// mask says which bits to change, state their new values. kLvisFocused has an effect when set in
// both; with row -1 the focus goes to the last row.
bool ListView_t::SetItemState(std::int32_t row, std::uint32_t state, std::uint32_t mask)
{
    QTreeView* v = View();
    if (!v) return false;
    if (row != -1 && (row < 0 || row >= GetItemCount())) return false;
    // Row -1: every row, in one change of the selection.
    QAbstractItemModel* m = v->model();
    const int first = row == -1 ? 0 : row;
    const int last = row == -1 ? GetItemCount() - 1 : row;
    // An empty list with row -1 gives last = -1: nothing to change, which counts as success.
    if (last < first) return true;
    if (mask & kLvisSelected) {
        const QItemSelection rows(m->index(first, 0), m->index(last, 0));
        v->selectionModel()->select(rows, ((state & kLvisSelected) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    }
    if ((mask & kLvisFocused) && (state & kLvisFocused)) v->selectionModel()->setCurrentIndex(m->index(last, 0), QItemSelectionModel::NoUpdate);
    return true;
}

bool ListView_t::SetSelectedRows(const std::vector<bool>& selected)
{
    QTreeView* v = View();
    if (!v || selected.size() != static_cast<std::size_t>(GetItemCount())) return false;
    QAbstractItemModel* m = v->model();
    QItemSelection rows;
    // Joins neighbours into ranges: {0, 1, 1, 0, 1} gives rows 1 to 2 and row 4, so a long block
    // costs one range.
    for (std::size_t r = 0; r < selected.size();) {
        if (!selected[r]) {
            ++r;
            continue;
        }
        std::size_t end = r;
        while (end + 1 < selected.size() && selected[end + 1]) ++end;
        rows.select(m->index(static_cast<int>(r), 0), m->index(static_cast<int>(end), 0));
        r = end + 1;
    }
    // ClearAndSelect replaces the old selection in one step, so the owner is not told of a cleared
    // list in between. With no range in rows the selection is simply cleared.
    v->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

std::uint32_t ListView_t::GetItemState(std::int32_t row, std::uint32_t mask) const
{
    if (!View() || row < 0 || row >= GetItemCount()) return 0;
    std::uint32_t state = 0;
    if (IsRowSelected(row)) state |= kLvisSelected;
    if (CurrentRow() == row) state |= kLvisFocused;
    return state & mask;
}

std::int32_t ListView_t::GetSelectedCount() const { return View() ? SelectedRows().Count() : 0; }

bool ListView_t::EnsureVisible(std::int32_t row)
{
    if (!View() || row < 0 || row >= GetItemCount()) return false;
    if (ListModel_t* m = FlatRows()) View()->scrollTo(m->index(row, 0));
    else Tree()->scrollToItem(Tree()->topLevelItem(row));
    return true;
}

// --- tab controls

bool TabControl_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* frame = new QWidget(parent.GetWidget());
    auto* bar = new QTabBar(frame);
    // The name is the link: WireControl, MakeDefaultControl and Bar() find the bar by it, so it
    // has to be set before Place wires the frame.
    bar->setObjectName("palTabBar");
    bar->setDrawBase(true);
    bar->setExpanding(false);
    Place(frame, rect, id);
    bar->setGeometry(0, 0, rect.Width(), bar->sizeHint().height());
    bar->show();
    AdoptWidget(frame, Window_t::Kind_t::kNative, true);
    WireControl(frame);
    return true;
}

QTabBar* TabControl_t::Bar() const
{
    return GetWidget() ? GetWidget()->findChild<QTabBar*>("palTabBar") : nullptr;
}

std::int32_t TabControl_t::InsertItem(std::int32_t index, const std::string& text)
{
    QTabBar* b = Bar();
    if (!b) return -1;
    // insertTab can change the current tab, and the block keeps that from reaching the owner as
    // kTcnSelChange.
    const QSignalBlocker block(b);
    const int i = b->insertTab(index, Q(text));
    // The bar is placed by hand, not by a layout, and its size hint depends on its tabs, so it is
    // fitted after each insert.
    b->setGeometry(0, 0, GetWidget()->width(), b->sizeHint().height());
    return i;
}

bool TabControl_t::DeleteItem(std::int32_t index)
{
    QTabBar* b = Bar();
    if (!b || index < 0 || index >= b->count()) return false;
    b->removeTab(index);
    return true;
}

std::int32_t TabControl_t::GetItemCount() const { return Bar() ? Bar()->count() : 0; }
std::int32_t TabControl_t::GetCurSel() const { return Bar() ? Bar()->currentIndex() : -1; }

std::int32_t TabControl_t::SetCurSel(std::int32_t index)
{
    QTabBar* b = Bar();
    if (!b || index < 0 || index >= b->count()) return -1;
    const std::int32_t previous = b->currentIndex();
    const QSignalBlocker block(b);
    b->setCurrentIndex(index);
    return previous;
}

// larger turns a page area into the control's rectangle, otherwise the reverse. With a bar 24
// high, {0, 0, 200, 100} gives the page area {4, 28, 196, 96}, and larger takes that back to the
// first. Without a bar a height of 20 is assumed.
Rect_t TabControl_t::AdjustRect(bool larger, const Rect_t& rect) const
{
    const int tabs = Bar() ? Bar()->sizeHint().height() : 20;
    const int margin = 4;
    if (larger) return {rect.left - margin, rect.top - tabs - margin, rect.right + margin, rect.bottom + margin};
    return {rect.left + margin, rect.top + tabs + margin, rect.right - margin, rect.bottom - margin};
}

// --- date and time pickers

namespace {
// The fields are taken as UTC so that no zone or daylight rule shifts them on the way in or out.
// An impossible date, such as month 0 or 31 February, gives an invalid QDateTime, which SetRange
// and SetTime refuse.
QDateTime ToQt(const SystemTime_t& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.milliseconds), Qt::UTC);
}
} // namespace

bool DateTimePicker_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool time)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* e = new QDateTimeEdit(parent.GetWidget());
    e->setTimeSpec(Qt::UTC);
    e->setDisplayFormat(time ? "HH:mm:ss" : "dd.MM.yyyy");
    Place(e, rect, id);
    AdoptWidget(e, Window_t::Kind_t::kNative, true);
    return true;
}

QDateTimeEdit* DateTimePicker_t::Edit() const { return qobject_cast<QDateTimeEdit*>(GetWidget()); }

bool DateTimePicker_t::SetRange(const SystemTime_t& earliest, const SystemTime_t& latest)
{
    QDateTimeEdit* e = Edit();
    const QDateTime a = ToQt(earliest), b = ToQt(latest);
    if (!e || !a.isValid() || !b.isValid() || b < a) return false;
    e->setDateTimeRange(a, b);
    return true;
}

bool DateTimePicker_t::SetTime(const SystemTime_t& time)
{
    QDateTimeEdit* e = Edit();
    const QDateTime t = ToQt(time);
    if (!e || !t.isValid()) return false;
    e->setDateTime(t);
    return true;
}

bool DateTimePicker_t::GetTime(SystemTime_t& time) const
{
    QDateTimeEdit* e = Edit();
    if (!e) return false;
    const QDateTime t = e->dateTime().toUTC();
    if (!t.isValid()) return false;
    const QDate d = t.date();
    const QTime c = t.time();
    // Qt counts Monday as 1 to Sunday as 7; the remainder makes Sunday 0 and leaves the others.
    // Milliseconds are dropped.
    time = SystemTime_t{static_cast<std::uint16_t>(d.year()), static_cast<std::uint16_t>(d.month()),
                        static_cast<std::uint16_t>(d.dayOfWeek() % 7), static_cast<std::uint16_t>(d.day()),
                        static_cast<std::uint16_t>(c.hour()), static_cast<std::uint16_t>(c.minute()),
                        static_cast<std::uint16_t>(c.second()), 0};
    return true;
}

bool DateTimePicker_t::SetFormat(const std::string& format)
{
    QDateTimeEdit* e = Edit();
    if (!e) return false;
    // The locale notation's "tt" (AM/PM) is "AP" here; the rest reads the same.
    QString f = QString::fromStdString(format);
    f.replace("tt", "AP");
    e->setDisplayFormat(f);
    return true;
}

std::string DateTimePicker_t::GetFormat() const
{
    QDateTimeEdit* e = Edit();
    if (!e) return {};
    return e->displayFormat().replace("AP", "tt").toStdString();
}

// --- splitters

bool Splitter_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool rows)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    rows_ = rows;
    auto* splitter = new QSplitter(rows ? Qt::Vertical : Qt::Horizontal, parent.GetWidget());
    splitter->setChildrenCollapsible(false);
    splitter->setOpaqueResize(true);
    Place(splitter, rect, id);
    AdoptWidget(splitter, Window_t::Kind_t::kNative, true);
    // The lambda keeps the id, not a pointer to this object, and looks the object up at each move,
    // so the move is ignored when no Splitter_t answers to the id.
    const WindowId_t self = Id();
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [self, splitter](int position, int index) {
        auto* me = dynamic_cast<Splitter_t*>(Window_t::FromId(self));
        if (!me || index != 1) return;
        const std::int32_t wanted = me->OnTrackBar(position);
        // OnTrackBar may answer another position, which is then applied. setSizes does not emit
        // splitterMoved, so this does not call itself again.
        if (wanted != position) me->SetBarPosition(wanted);
        (void)splitter;
    });
    return true;
}

QSplitter* Splitter_t::Splitter() const { return qobject_cast<QSplitter*>(GetWidget()); }

bool Splitter_t::AddPane(Window_t& pane)
{
    QSplitter* s = Splitter();
    if (!s || !pane.GetWidget()) return false;
    s->addWidget(pane.GetWidget());
    pane.GetWidget()->show();
    return true;
}

std::int32_t Splitter_t::GetPaneCount() const { return Splitter() ? Splitter()->count() : 0; }

std::int32_t Splitter_t::GetBarPosition() const
{
    QSplitter* s = Splitter();
    if (!s || s->count() < 2) return 0;
    return s->sizes().value(0);
}

void Splitter_t::SetBarPosition(std::int32_t position)
{
    QSplitter* s = Splitter();
    if (!s || s->count() < 2) return;
    QList<int> sizes = s->sizes();
    int total = 0;
    for (int v : sizes) total += v;
    // Before the first layout the sizes may add up to nothing; the splitter's own extent less one
    // bar then serves as the total.
    if (total <= 0) total = rows_ ? s->height() - s->handleWidth() : s->width() - s->handleWidth();
    position = std::clamp(position, 0, std::max(0, total));
    // The first two panes share the total: with 300 in all and position 350, the clamp gives them
    // 300 and 0. Further panes get 0.
    sizes[0] = position;
    sizes[1] = total - position;
    for (int i = 2; i < sizes.size(); ++i) sizes[i] = 0;
    s->setSizes(sizes);
}

void Splitter_t::SetBarMovable(bool movable)
{
    QSplitter* s = Splitter();
    if (!s) return;
    // Handle 0 exists in Qt but is never shown, so bars start at 1. Panes added later bring new
    // handles, which this call does not reach.
    for (int i = 1; i < s->count(); ++i) {
        if (QSplitterHandle* h = s->handle(i)) {
            h->setEnabled(movable);
            h->setCursor(movable ? (rows_ ? Qt::SplitVCursor : Qt::SplitHCursor) : Qt::ArrowCursor);
        }
    }
}

// --- size grips

bool SizeGripCtrl_t::Create(Window_t& parent, const Rect_t& rect, std::int32_t id)
{
    if (HasWindow() || !parent.GetWidget()) return false;
    auto* g = new QSizeGrip(parent.GetWidget());
    Place(g, rect, id);
    AdoptWidget(g, Window_t::Kind_t::kNative, true);
    return true;
}

std::int32_t SizeGripCtrl_t::PreferredHeight() { return 16; }

} // namespace pal::gui
