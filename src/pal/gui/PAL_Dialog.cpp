// PAL_Dialog.cpp - dialogs built from templates, modal loops and data exchange.
#include "pal/gui/PAL_Dialog.h"

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_ControlWiring.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_WindowBridge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeWidget>

#include <map>
#include <mutex>
#include <stdexcept>

namespace pal::gui {

namespace {

// Turns a dialog template into a live window, runs it, and moves values between its controls and
// variables. CreateWindowFor sizes the window from dialog units, BuildControls gets one Qt widget
// per template control from a maker chosen by kind, and PlaceControl gives it place, id and wiring
// before OnInitDialog loads the values. DoModal then runs a local event loop that EndDialog exits,
// while CreateModeless shows the window and returns. Enter, Esc and button clicks lead to OnOK or
// OnCancel, which finish through EndDialog. The window class factories and the template source are
// shared by the whole process, each under its own mutex.
constexpr int kBaseX = 6;   // dialog base units of the dialog font, fixed so layouts repeat
constexpr int kBaseY = 13;

std::mutex g_classMutex;
// The map is built on first use, so a class can be registered from a static initialiser of another
// source file. Callers hold g_classMutex for as long as they use the reference.
std::map<std::string, WindowFactory_t>& Classes()
{
    static std::map<std::string, WindowFactory_t> classes;
    return classes;
}

std::mutex g_sourceMutex;
TemplateSource_t& Source()
{
    static TemplateSource_t source;
    return source;
}

// Computes a * b / c rounded to nearest, halves away from zero, for positive c. The product is
// taken in 64 bits so it can't overflow. With 6 / 4, 7 gives (42 + 2) / 4 = 11 and -7 gives (-42 -
// 2) / 4 = -11.
int MulDivRound(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + (a >= 0 ? c / 2 : -c / 2)) / c); }

QString QtText(const std::string& s) { return QString::fromStdString(s); }

} // namespace

Rect_t MapDialogRect(const Rect_t& du)
{
    return {MulDivRound(du.left, kBaseX, 4), MulDivRound(du.top, kBaseY, 8), MulDivRound(du.right, kBaseX, 4), MulDivRound(du.bottom, kBaseY, 8)};
}

Size_t DialogBaseUnits() { return {kBaseX, kBaseY}; }

bool RegisterWindowClass(const std::string& className, WindowFactory_t factory)
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    // emplace leaves an existing entry alone, so the first factory registered under a name stays
    // and a duplicate yields false.
    return Classes().emplace(className, std::move(factory)).second;
}

bool IsWindowClassRegistered(const std::string& className)
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    return Classes().count(className) != 0;
}

void SetTemplateSource(TemplateSource_t source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    Source() = std::move(source);
}

bool HasTemplateSource()
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return static_cast<bool>(Source());
}

DialogTemplate_t LoadDialogTemplate(std::uint32_t templateId)
{
    // The source is copied under the lock and called after it is released. The mutex is not
    // recursive, so a source that itself used SetTemplateSource or HasTemplateSource would
    // otherwise deadlock.
    TemplateSource_t source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = Source();
    }
    if (!source) throw std::runtime_error("No dialog templates are installed (template " + std::to_string(templateId) + ").");
    return source(templateId);
}

// --- data exchange

Window_t& DataExchange_t::Control(std::int32_t id) const
{
    Window_t* w = dialog_.Item(id);
    if (!w) throw std::logic_error("Dialog " + std::to_string(dialog_.GetTemplateId()) + " has no control " + std::to_string(id) + ".");
    return *w;
}

void DDX_Text(DataExchange_t& dx, std::int32_t id, std::string& text)
{
    Window_t& w = dx.Control(id);
    if (dx.IsSaving()) text = w.GetText();
    else w.SetText(text);
}

void DDX_Check(DataExchange_t& dx, std::int32_t id, int& state)
{
    auto* b = dynamic_cast<Button_t*>(&dx.Control(id));
    if (!b) throw std::logic_error("Control " + std::to_string(id) + " is not a button.");
    if (dx.IsSaving()) state = b->GetCheck();
    else b->SetCheck(state);
}

// Walks the template from id to the next control with the group style and numbers the radio
// buttons on the way. Other kinds of control in between are skipped without taking a number. With
// three buttons and the second one checked, saving yields 1; loading 1 checks the second and
// clears the other two.
void DDX_Radio(DataExchange_t& dx, std::int32_t id, int& index)
{
    // Called for its check alone: it throws when the dialog has no control of that id.
    dx.Control(id);
    const DialogTemplate_t& t = dx.GetDialog().GetTemplate();
    std::size_t first = 0;
    while (first < t.controls.size() && static_cast<std::int32_t>(t.controls[first].id) != id) ++first;
    int n = 0;
    if (dx.IsSaving()) index = -1;
    for (std::size_t i = first; i < t.controls.size(); ++i) {
        const DialogControl_t& c = t.controls[i];
        // The starting control normally carries the group style itself, so the test applies from
        // the one after it.
        if (i > first && (c.style & kStyleGroup)) break;
        if (c.kind != ControlKind_t::kRadioButton) continue;
        auto* b = dynamic_cast<Button_t*>(dx.GetDialog().Item(static_cast<std::int32_t>(c.id)));
        if (!b) continue;
        if (dx.IsSaving()) {
            // The lowest checked button wins if several are checked; with none checked, index
            // keeps the -1 set above.
            if (b->GetCheck() == kBstChecked && index < 0) index = n;
        } else {
            // An index that matches no button, such as -1, clears the whole group.
            b->SetCheck(n == index ? kBstChecked : kBstUnchecked);
        }
        ++n;
    }
}

void DDX_CBString(DataExchange_t& dx, std::int32_t id, std::string& text)
{
    auto* c = dynamic_cast<ComboBox_t*>(&dx.Control(id));
    if (!c) throw std::logic_error("Control " + std::to_string(id) + " is not a combo box.");
    if (dx.IsSaving()) {
        if (c->IsEditable()) text = c->GetText();
        else text = c->GetLBText(c->GetCurSel());
    } else {
        // A text that is not in the list can still be shown by an editable combo box, as typed
        // text.
        if (c->SelectString(-1, text) < 0 && c->IsEditable()) c->SetText(text);
    }
}

void DDX_CBIndex(DataExchange_t& dx, std::int32_t id, int& index)
{
    auto* c = dynamic_cast<ComboBox_t*>(&dx.Control(id));
    if (!c) throw std::logic_error("Control " + std::to_string(id) + " is not a combo box.");
    if (dx.IsSaving()) index = c->GetCurSel();
    else c->SetCurSel(index);
}

// --- dialogs

struct Dialog_t::Loop_t {
    QEventLoop loop;
};

Dialog_t::Dialog_t(std::uint32_t templateId, DialogTemplate_t dialogTemplate, Window_t* parent)
    : templateId_(templateId), template_(std::move(dialogTemplate)), parent_(parent)
{
    // Reads template_, as the parameter has been moved from by now. The first push button with the
    // default style wins; without one, defaultButton_ stays kIdOk.
    for (const DialogControl_t& c : template_.controls) {
        if (c.kind == ControlKind_t::kButton && (c.style & kStyleDefault)) {
            defaultButton_ = static_cast<std::int32_t>(c.id);
            break;
        }
    }
}

Dialog_t::~Dialog_t()
{
    // The window is destroyed while the default control objects still exist, and they are released
    // after it. Virtual calls made from here no longer reach a derived class's overrides.
    Destroy();
    defaultControls_.clear();
}

bool Dialog_t::IsResizable() const noexcept { return (GetStyle() & kWsThickFrame) != 0; }

// Creates the window hidden, fills it and runs OnInitDialog; showing it is left to the caller.
// False means a window already existed or OnInitDialog destroyed the new one.
bool Dialog_t::CreateWindowFor(Window_t* parent, bool modal)
{
    if (HasWindow()) return false;
    // Reset on each creation, so a dialog object can be run again after its window is gone.
    ended_ = false;
    initialised_ = false;
    modal_ = modal;
    const Rect_t client = MapDialogRect({0, 0, template_.width, template_.height});
    std::uint32_t style = kWsSysMenu;
    if (template_.style & kStyleResizable) style |= kWsThickFrame;
    if (!(template_.style & kStyleNoCaption)) style |= kWsCaption;
    if (template_.style & kStyleChild) style |= kWsChild;
    else style |= kWsPopup;
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    // A popup without a parent takes the application's main window as owner, which also gives it
    // something to centre on. A child must not do so, or it would be embedded in the main window.
    if (!parentWidget && !(style & kWsChild)) {
        if (Application_t* app = Application_t::Instance())
            if (Window_t* main = Window_t::FromId(app->GetMainWindow())) parentWidget = main->GetWidget();
    }
    auto* widget = new SurfaceWidget_t(nullptr);
    if (style & kWsChild) {
        widget->setParent(parentWidget);
    } else {
        Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (template_.style & kStyleNoCaption) flags = Qt::Dialog | Qt::FramelessWindowHint;
        // The flags make the widget a window of its own although it has a parent; without them Qt
        // would embed it there. Modality is set below while the widget is still hidden, because Qt
        // ignores a change of it on a visible window.
        widget->setParent(parentWidget, flags);
        widget->setWindowTitle(QtText(template_.caption));
        if (modal) widget->setWindowModality(Qt::ApplicationModal);
    }
    widget->resize(client.Width(), client.Height());
    if (!(style & kWsChild) && parentWidget) {
        const QRect p = parentWidget->window()->geometry();
        // Centres on the parent's top-level window: with its centre at (500, 400) and a client of
        // 300 x 200, the dialog goes to (350, 300).
        widget->move(p.center() - QPoint(client.Width() / 2, client.Height() / 2));
    }
    ModifyStyle(0, style);
    AdoptWidget(widget, Kind_t::kCustom, true);
    BuildControls();
    // OnInitDialog may destroy the window, and the guard then turns null.
    QPointer<QWidget> guard(widget);
    const bool focusFirst = OnInitDialog();
    // A dialog ended inside OnInitDialog still counts as created, so DoModal skips its loop and
    // returns the result given to EndDialog. If the window is gone, the answer is false and
    // DoModal returns -1.
    if (!guard || ended_) return guard != nullptr;
    initialised_ = true;
    if (focusFirst) {
        for (const DialogControl_t& c : template_.controls) {
            Window_t* w = Item(static_cast<std::int32_t>(c.id));
            // Hidden is read from the template's style because the dialog is not shown yet, and
            // until then Qt reports none of its children as visible.
            if (w && (c.style & kStyleTabStop) && w->IsEnabled() && !(c.style & kStyleHidden)) {
                w->SetFocus();
                break;
            }
        }
    }
    return true;
}

namespace {

// One maker a control kind: the Qt widget a template's control becomes, before it is placed.
// group counts the group starts so far (radio buttons of one group clear one another).

QWidget* DlgMakeStatic(const DialogControl_t& c, QWidget* host, int)
{
    auto* l = new QLabel(host);
    l->setTextFormat(Qt::PlainText);
    QString text = QtText(c.text);
    // A single & marks a shortcut letter and is dropped, while && stands for a real one. The pairs
    // are parked as character 1 during the removal, so "A && &B" becomes "A & B".
    if (!(c.style & kStyleNoPrefix)) text.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), "&");
    l->setText(text);
    // Left-aligned text wraps by default; centred or right-aligned text wraps only with the wrap
    // style.
    l->setWordWrap(!(c.style & (kStyleCenter | kStyleRight)) || (c.style & kStyleWrap));
    l->setAlignment(((c.style & kStyleCenter) ? Qt::AlignHCenter : (c.style & kStyleRight) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    if (c.style & kStyleBorder) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QWidget* DlgMakeButton(const DialogControl_t& c, QWidget* host, int)
{
    auto* b = new QPushButton(QtText(c.text), host);
    // Which button Enter presses is decided in PreTranslateKey from defaultButton_, so Qt's own
    // automatic default stays off.
    b->setAutoDefault(false);
    b->setDefault(c.style & kStyleDefault);
    return b;
}

QWidget* DlgMakeCheckBox(const DialogControl_t& c, QWidget* host, int) { return new QCheckBox(QtText(c.text), host); }

QWidget* DlgMakeRadioButton(const DialogControl_t& c, QWidget* host, int group)
{
    auto* r = new QRadioButton(QtText(c.text), host);
    // Qt's exclusivity covers all radio buttons of one parent, and here every group shares the
    // same host. It is turned off, and the click handler below does the work per group number.
    r->setAutoExclusive(false);
    r->setProperty("palGroup", group);
    QObject::connect(r, &QAbstractButton::clicked, r, [r, host] {
        // Without exclusivity a click on a checked button would uncheck it, so it is set again.
        // setChecked does not emit clicked, so clearing the others does not run their handlers.
        r->setChecked(true);
        for (QRadioButton* other : host->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != r && other->property("palGroup") == r->property("palGroup")) other->setChecked(false);
    });
    return r;
}

QWidget* DlgMakeGroupBox(const DialogControl_t& c, QWidget* host, int)
{
    auto* g = new QGroupBox(QtText(c.text), host);
    // The controls drawn inside the frame are its siblings, not its children. Letting the mouse
    // through and lowering the box keeps it from covering those created before it.
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    g->lower();
    return g;
}

QWidget* DlgMakeEdit(const DialogControl_t& c, QWidget* host, int)
{
    if (c.style & kStyleMultiLine) {
        auto* e = new QPlainTextEdit(host);
        e->setReadOnly(c.style & kStyleReadOnly);
        e->setPlainText(QtText(c.text));
        e->setLineWrapMode((c.style & kStyleHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        return e;
    }
    auto* e = new QLineEdit(QtText(c.text), host);
    e->setReadOnly(c.style & kStyleReadOnly);
    if (c.style & kStylePassword) e->setEchoMode(QLineEdit::Password);
    // The validator is owned by the edit and goes with it. An empty field passes as unfinished
    // input, so a reader of the text must still expect it.
    if (c.style & kStyleNumber) e->setValidator(new QIntValidator(0, 2147483647, e));
    if (c.style & kStyleRight) e->setAlignment(Qt::AlignRight);
    return e;
}

QWidget* DlgMakeComboBox(const DialogControl_t& c, QWidget* host, int)
{
    auto* cb = new QComboBox(host);
    cb->setEditable(!(c.style & kStyleDropDownList));
    // Pressing Enter on typed text would otherwise add it to the list.
    cb->setInsertPolicy(QComboBox::NoInsert);
    return cb;
}

QWidget* DlgMakeListBox(const DialogControl_t&, QWidget* host, int) { return new QListWidget(host); }

QWidget* DlgMakeTree(const DialogControl_t& c, QWidget* host, int)
{
    auto* t = new QTreeWidget(host);
    const bool list = c.kind == ControlKind_t::kListView;
    t->setRootIsDecorated(!list);
    // Qt then measures one row and uses its height for all, so items of differing height would not
    // be laid out correctly.
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode((c.style & kStyleSingleSel) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->header()->setSectionsMovable(true);
    t->header()->setStretchLastSection(false);
    if (list) {
        // A list view starts without columns; they have to be added before its items can show
        // anything.
        t->setColumnCount(0);
        t->setHeaderLabels({});
        // A click on a column's header is the list's notice (the page sorts by it).
        t->header()->setSectionsClickable(true);
    } else {
        t->setHeaderHidden(true);
    }
    return t;
}

QWidget* DlgMakeProgress(const DialogControl_t&, QWidget* host, int)
{
    auto* p = new QProgressBar(host);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    return p;
}

QWidget* DlgMakeSlider(const DialogControl_t&, QWidget* host, int) { return new QSlider(Qt::Horizontal, host); }

QWidget* DlgMakeSpin(const DialogControl_t&, QWidget* host, int) { return new QSpinBox(host); }

QWidget* DlgMakePicture(const DialogControl_t& c, QWidget* host, int)
{
    auto* l = new QLabel(host);
    if (c.style & kStyleBorder) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QWidget* DlgMakeTab(const DialogControl_t&, QWidget* host, int)
{
    auto* frame = new QWidget(host);
    auto* bar = new QTabBar(frame);
    // PlaceControl finds the bar by this name to size it, so the two strings must stay equal.
    bar->setObjectName("palTabBar");
    bar->setExpanding(false);
    return frame;
}

// A registered window class, else the built-in date and time picker, else a plain surface.
QWidget* DlgMakeCustom(const DialogControl_t& c, QWidget* host, int)
{
    // The factory is copied under the lock and called outside it, so it may register window
    // classes itself. A factory that returns null falls through to the built-in choices.
    WindowFactory_t factory;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        const auto it = Classes().find(c.className);
        if (it != Classes().end()) factory = it->second;
    }
    QWidget* w = factory ? factory(host) : nullptr;
    if (!w && c.className == DateTimePicker_t::kClassName) {
        auto* e = new QDateTimeEdit(host);
        e->setTimeSpec(Qt::UTC);
        // For this control the number style selects a time display instead of a date.
        e->setDisplayFormat((c.style & kStyleNumber) ? "HH:mm:ss" : "dd.MM.yyyy");
        w = e;
    }
    if (!w) w = new SurfaceWidget_t(host);
    // A factory may have ignored its parent argument; this makes the host own the widget in any
    // case.
    w->setParent(host);
    w->setObjectName(QtText(c.className));
    // The item's text, for controls that take it as their caption (GetText falls back to it).
    if (!c.text.empty()) w->setWindowTitle(QtText(c.text));
    return w;
}

using DlgMaker_t = QWidget* (*)(const DialogControl_t&, QWidget*, int);

DlgMaker_t DlgMakerOf(ControlKind_t kind)
{
    switch (kind) {
    case ControlKind_t::kStatic: return DlgMakeStatic;
    case ControlKind_t::kButton: return DlgMakeButton;
    case ControlKind_t::kCheckBox: return DlgMakeCheckBox;
    case ControlKind_t::kRadioButton: return DlgMakeRadioButton;
    case ControlKind_t::kGroupBox: return DlgMakeGroupBox;
    case ControlKind_t::kEdit: return DlgMakeEdit;
    case ControlKind_t::kComboBox: return DlgMakeComboBox;
    case ControlKind_t::kListBox: return DlgMakeListBox;
    case ControlKind_t::kListView:
    case ControlKind_t::kTreeView: return DlgMakeTree;
    case ControlKind_t::kProgress: return DlgMakeProgress;
    case ControlKind_t::kSlider: return DlgMakeSlider;
    case ControlKind_t::kSpin: return DlgMakeSpin;
    case ControlKind_t::kPicture: return DlgMakePicture;
    case ControlKind_t::kTab: return DlgMakeTab;
    case ControlKind_t::kCustom: return DlgMakeCustom;
    }
    // Reached only for a value outside the enumeration, for instance one cast from a number.
    return DlgMakeCustom;
}

} // namespace

// Needs the dialog's widget and does nothing without it. Controls ahead of the first group style
// are in group 0, and the control carrying the style already belongs to the new group: with the
// style on the first and fourth of five controls, the numbers are 1, 1, 1, 2, 2.
void Dialog_t::BuildControls()
{
    QWidget* host = GetWidget();
    if (!host) return;
    int group = 0;
    for (const DialogControl_t& c : template_.controls) {
        if (c.style & kStyleGroup) ++group;
        PlaceControl(c, DlgMakerOf(c.kind)(c, host, group));
    }
}

void Dialog_t::PlaceControl(const DialogControl_t& c, QWidget* w)
{
    // Both edges are mapped rather than the size, so neighbours meet without a gap or overlap.
    // Units 0 to 1 become pixels 0 to 2 and units 1 to 2 become pixels 2 to 3, though each is one
    // unit wide.
    const Rect_t r = MapDialogRect({c.x, c.y, c.x + c.width, c.y + c.height});
    w->setGeometry(ToQRect(r));
    w->setProperty("palControlId", static_cast<int>(static_cast<std::int32_t>(c.id)));
    w->setFocusPolicy((c.style & kStyleTabStop) ? Qt::StrongFocus : (c.kind == ControlKind_t::kStatic || c.kind == ControlKind_t::kGroupBox ? Qt::NoFocus : Qt::ClickFocus));
    if (c.kind == ControlKind_t::kTab) {
        if (auto* bar = w->findChild<QTabBar*>("palTabBar")) bar->setGeometry(0, 0, r.Width(), bar->sizeHint().height());
    }
    if (c.style & kStyleDisabled) w->setEnabled(false);
    // Set explicitly even for visible controls: Qt keeps a child hidden when it is added to a
    // parent already on screen, which can happen when a page calls BuildControls.
    w->setVisible(!(c.style & kStyleHidden));
    WireControl(w);
    // A widget that already has a control object keeps it; the others get a default one, owned by
    // defaultControls_.
    if (!Window_t::FromWidget(w)) defaultControls_.push_back(MakeDefaultControl(w));
    if (auto* surface = Window_t::FromWidget(w)) surface->Invalidate(true);
}

bool Dialog_t::OnInitDialog()
{
    UpdateData(false);
    return true;
}

std::int32_t Dialog_t::DoModal()
{
    if (!CreateWindowFor(parent_, true)) return -1;
    bool failed = false;
    if (!ended_ && HasWindow()) {
        GetWidget()->show();
        GetWidget()->activateWindow();
        Loop_t loop;
        loop_ = &loop;
        const LoopScope_t scope(loop.loop);
        // Tested again because showing and activating the window can run handlers that call
        // EndDialog. An exit requested before exec is forgotten when exec starts, so the loop
        // would then not end.
        if (!ended_) loop.loop.exec(QEventLoop::DialogExec);
        // The loop is a local of this block, so the pointer is cleared before it can dangle.
        loop_ = nullptr;
        failed = scope.Failed();
    }
    if (freedLater_)
        DestroyLater();
    else
        Destroy();
    modal_ = false;
    // A handler inside failed and ended the loop: the caller must not act on the dialog.
    if (failed) throw HandlerFailed_t();
    return result_;
}

bool Dialog_t::CreateModeless(Window_t* parent)
{
    if (!CreateWindowFor(parent ? parent : parent_, false)) return false;
    if (HasWindow() && !(template_.style & kStyleHidden)) {
        GetWidget()->show();
        if (GetWidget()->isWindow()) GetWidget()->activateWindow();
    }
    return HasWindow();
}

// Records the result first, then acts by state. Before a modal loop exists, as in OnInitDialog,
// the ended_ mark alone stops DoModal from starting one.
void Dialog_t::EndDialog(std::int32_t result)
{
    result_ = result;
    ended_ = true;
    if (loop_) {
        loop_->loop.exit(0);
        // exit takes effect only once the running handler returns to the loop, so the window is
        // hidden at once and destroyed later by DoModal.
        if (GetWidget()) GetWidget()->hide();
    } else if (!modal_ && HasWindow()) {
        Show(false);
    }
}

// False comes from a DoDataExchange that called Fail; a missing control or one of the wrong type
// throws through here instead.
bool Dialog_t::UpdateData(bool save)
{
    DataExchange_t dx(*this, save);
    DoDataExchange(dx);
    return !dx.HasFailed();
}

Window_t* Dialog_t::GetNextGroupItem(std::int32_t id, bool previous) const
{
    // The group of id: from the nearest control at or before it with the group style to the
    // control before the next one with it.
    const auto& cs = template_.controls;
    std::size_t at = cs.size();
    for (std::size_t i = 0; i < cs.size(); ++i)
        if (static_cast<std::int32_t>(cs[i].id) == id) { at = i; break; }
    if (at == cs.size()) return nullptr;
    std::size_t first = at;
    while (first > 0 && !(cs[first].style & kStyleGroup)) --first;
    std::size_t end = at + 1;
    while (end < cs.size() && !(cs[end].style & kStyleGroup)) ++end;
    const std::size_t n = end - first;
    std::size_t i = at;
    for (std::size_t step = 0; step < n; ++step) {
        // One step with wrapping inside [first, end). For a group at positions 2 to 4, next from 4
        // is 2 and previous from 2 is 4.
        i = previous ? (i == first ? end - 1 : i - 1) : (i + 1 == end ? first : i + 1);
        if (Window_t* w = Item(static_cast<std::int32_t>(cs[i].id))) {
            // Disabled controls are passed over. The last of the n steps lands on the start again,
            // which is returned even if disabled, so the search ends.
            if (w->IsEnabled() || i == at) return w;
        }
    }
    return Item(id);
}

std::vector<std::int32_t> Dialog_t::ControlIds() const
{
    std::vector<std::int32_t> ids;
    for (const DialogControl_t& c : template_.controls) ids.push_back(static_cast<std::int32_t>(c.id));
    return ids;
}

QImage Dialog_t::Grab() const
{
    QWidget* w = GetWidget();
    if (!w) return {};
    const_cast<Dialog_t*>(this)->UpdateNow();
    for (QWidget* child : w->findChildren<QWidget*>())
        if (Window_t* cw = Window_t::FromWidget(child)) cw->UpdateNow();
    return w->grab().toImage();
}

void Dialog_t::OnOK()
{
    // Failed input leaves the dialog open with the user's entries in place.
    if (!UpdateData(true)) return;
    EndDialog(kIdOk);
}

void Dialog_t::OnCancel() { EndDialog(kIdCancel); }

bool Dialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (code != kBnClicked) return false;
    if (sourceId == kIdOk) {
        OnOK();
        return true;
    }
    if (sourceId == kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

// Goes straight to OnCancel, so an override of OnCommand sees Esc and the Cancel button but not
// the close box.
void Dialog_t::OnClose() { OnCancel(); }

// Handles Enter and Esc ahead of the focused control; true means the key is used up, even where
// nothing happened.
bool Dialog_t::PreTranslateKey(const KeyInput_t& key)
{
    if (key.key != kVkReturn && key.key != kVkEscape) return false;
    if (key.alt) return false;
    if (!GetWidget()) return false;
    QWidget* focus = GetWidget()->window()->focusWidget();
    // In an embedded dialog the focus may be elsewhere in the same top-level window, and the key
    // is then not for this one. isAncestorOf is false for the widget itself, hence the separate
    // comparison.
    if (focus && !GetWidget()->isAncestorOf(focus) && focus != GetWidget()) return false;
    if (key.key == kVkEscape) {
        // A disabled Cancel button blocks Esc, while a dialog with no Cancel button can still be
        // cancelled.
        if (auto* cancel = Item(kIdCancel); cancel && !cancel->IsEnabled()) return true;
        const WindowId_t self = Id();
        OnCommand(kIdCancel, kBnClicked);
        (void)self;
        return true;
    }
    // An editable multi-line field keeps Enter for its line breaks; a read-only one lets it go on
    // to the buttons.
    if (auto* multi = qobject_cast<QPlainTextEdit*>(focus); multi && !multi->isReadOnly()) return false;
    // A focused push button takes precedence over the default one, unless Ctrl or Shift is held.
    if (auto* button = qobject_cast<QPushButton*>(focus); button && !key.control && !key.shift) {
        button->click();
        return true;
    }
    Window_t* def = Item(defaultButton_);
    if (def) {
        // With the default button disabled, Enter is swallowed and does not fall back to OnOK.
        if (def->IsEnabled()) {
            if (auto* b = dynamic_cast<Button_t*>(def)) b->Click();
            else OnCommand(defaultButton_, kBnClicked);
        }
        return true;
    }
    // No control has the default id: OK still works without a button, and other ids do nothing.
    if (defaultButton_ == kIdOk) OnOK();
    return true;
}

} // namespace pal::gui
