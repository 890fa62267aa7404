// APP_StatusView.cpp - the information bar under the map.

#include "app/guide/APP_StatusView.h"

#include "afx/AFX_StaticUtils.h"
#include "app/nav/dlg/APP_NavDialog.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"
#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverterTable.h"
#include "map/MAP_Registry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace app {

namespace {

// Draws a black bar with a turn picture, a status text and panes that pair a label with a value.
// Position, navigator and map-matching servers call in as listeners once OnInitialUpdate has
// registered the view. OnState turns the navigator's state into mode_, which selects the pane
// fields and decides whether guidance messages, place descriptions or connection changes may
// replace the status text. Pane values arrive by separate paths: OnPvt for fix data, OnMmp for the
// heading, OnProgress for route figures. A changed value can widen the panes and so lay out the
// whole bar again.
constexpr char kDash[] = "--";
// These heights serve both as a limit when fitting fonts and as the size at which NeededTextWidth
// measures, so pane width and font fitting must use the same constants.
constexpr std::int32_t kValueSmallest = 24, kLabelSmallest = 8;  // font heights
constexpr QRgb kTextColour = 0xFFFFFFB0u;  // RGB(255, 255, 176)
// Indexed by pane type, 0 to 10; the order must match the type numbers used in ApplyPaneTypes,
// FixValue and NavigatorValue.
const std::uint32_t kFieldLabels[11] = {441, 407, 408, 409, 442, 432, 433, 434, 435, 436, 437};

enum : std::uint32_t {
    kStrNoUnit = 410, kStrLost = 412, kStrArrivePrefix = 425, kStrArrived = 427, kStrNotGuiding = 428, kStrWaiting = 429,
    kStrRouteWaiting = 484, kStrRouteNoUnit = 485, kStrNotInitialized = 513, kStrCalculating = 519, kStrSimulating = 527,
};

// Types 5 to 10 come from the navigator's progress; 0, 1, 3 and 4 come from the fix, and 2 is the
// heading.
bool IsNavigatorType(std::int32_t type) { return type >= 5 && type <= 10; }

// A text of the view that keeps its picture: the glyph cache takes glyphs of up to 64 pixels
// only, larger ones are drawn as outlines each time, so a repaint of an unchanged text copies
// the picture drawn when it changed. The view is black under its texts. Texts are plain: a road
// name from the map is never read as markup.
class StatusLabel_t : public QLabel {
public:
    explicit StatusLabel_t(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        const QColor colour = palette().color(foregroundRole());
        // Each property compared here is saved again after drawing. A further property that
        // affects the drawing needs both steps, or the old picture would stay on screen.
        if (picture_.isNull() || pictureText_ != text() || pictureFont_ != font() || pictureSize_ != size() ||
            pictureAlignment_ != alignment() || pictureColour_ != colour || pictureEnabled_ != isEnabled() ||
            picture_.devicePixelRatio() != ratio) {
            // The image is sized in device pixels: a 200 by 40 label at ratio 2 gets 400 by 80.
            // Setting the ratio on it lets the painter keep using the label's logical coordinates.
            picture_ = QImage(size() * ratio, QImage::Format_RGB32);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::black);
            QPainter painter(&picture_);
            painter.setFont(font());
            style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                                  isEnabled(), text(), foregroundRole());
            pictureText_ = text();
            pictureFont_ = font();
            pictureSize_ = size();
            pictureAlignment_ = alignment();
            pictureColour_ = colour;
            pictureEnabled_ = isEnabled();
        }
        // The painter on picture_ has ended with the block above, so the image is complete before
        // it is copied.
        QPainter(this).drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
    QString pictureText_;
    QFont pictureFont_;
    QSize pictureSize_;
    Qt::Alignment pictureAlignment_;
    QColor pictureColour_;
    bool pictureEnabled_ = true;
};

} // namespace

// Places the icon at the left, the panes from the right edge inwards, and gives the text what
// remains. With width 800, height 100, two panes and a needed width of 120, the icon is 100 wide
// and each pane 120. The separators fall at 560 and 680, the controls start at 561 and 681 with
// width 119, and the text covers 100 to 559.
StatusLayout_t StatusLayoutFor(std::int32_t width, std::int32_t height, std::size_t panes, std::int32_t neededPaneWidth)
{
    StatusLayout_t layout;
    // The icon takes the full height but at most a fifth of the width: 300 by 100 gives 60,
    // centred at top 20. At a height of 25 or less it stays at 26 and starts at the top.
    layout.iconSize = height > 25 ? std::min(height, static_cast<std::int32_t>(std::floor(width * 0.2))) : 26;
    layout.paneWidth = static_cast<std::int32_t>(std::floor(width * 0.1));
    if (panes != 0) {
        // The needed width is capped at an equal share of half the bar, 200 each for two panes at
        // width 800. The tenth of the width remains the minimum. The test for zero panes avoids a
        // division by zero.
        const auto widest = static_cast<std::int32_t>(std::floor(width * 0.5 / static_cast<double>(panes)));
        layout.paneWidth = std::max(layout.paneWidth, std::min(neededPaneWidth, widest));
    }
    const std::int32_t iconTop = layout.iconSize >= 27 ? (height - layout.iconSize) / 2 : 0;
    layout.icon = QRect(0, iconTop, layout.iconSize, layout.iconSize);
    const std::int32_t labelHeight = static_cast<std::int32_t>(std::floor(height * 0.3));
    layout.labels.resize(panes);
    layout.values.resize(panes);
    std::int32_t x = width;
    // Counts down with an unsigned index, testing before the decrement so that index 0 is still
    // handled.
    for (std::size_t i = panes; i-- > 0;) {
        const std::int32_t left = x - layout.paneWidth + 1;
        layout.labels[i] = QRect(left, 0, layout.paneWidth - 1, labelHeight);
        layout.values[i] = QRect(left, labelHeight, layout.paneWidth - 1, height - labelHeight);
        x -= layout.paneWidth;
        // Inserting at the front keeps the separators in order from left to right although the
        // panes are placed from the right.
        layout.separators.insert(layout.separators.begin(), x);
    }
    // Wide panes in a narrow bar can pass the icon's right edge; the text then gets width 0
    // instead of a negative one.
    layout.text = QRect(layout.iconSize, 0, std::max(0, x - layout.iconSize), height);
    return layout;
}

// Mode 0 means waiting for a fix, 1 means no guidance under way, 2 means guiding.
std::int32_t StatusModeOf(std::int32_t state)
{
    switch (state) {
    case Navigator_t::NoFix: case Navigator_t::RouteNoFix: case Navigator_t::WaitingForFix: return 0;
    case Navigator_t::FixNoRoute: case Navigator_t::Stopped: return 1;
    case Navigator_t::CalculatingRoute: case Navigator_t::RouteStarted: case Navigator_t::FollowingRoute:
    case Navigator_t::LeftRoute: case Navigator_t::Arrived: return 2;
    default: glo::Assert(false, "StatusView", 438); return 0;
    }
}

// Fills in the sources the caller left empty, then creates the labels, and applies the pane types
// last because that step needs the converters, the settings and the labels. No listener is
// registered yet.
StatusView_t::StatusView_t(const StatusViewSources_t& sources, QWidget* parent) : QWidget(parent), sources_(sources)
{
    setObjectName("StatusView");
    if (!sources_.positions) sources_.positions = &PvtServer_t::Instance();
    if (!sources_.mmp) sources_.mmp = &MmpServer_t::Instance();
    if (!sources_.navigator) sources_.navigator = &Navigator_t::Instance();
    if (!sources_.settings) sources_.settings = &Registry_t::Instance();
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    if (!sources_.distance) sources_.distance = &table.GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    if (!sources_.speed) sources_.speed = &table.GetSpeedConverter(MapSettings().distanceUnitsType.Get());
    if (!sources_.elevation)
        sources_.elevation = &table.GetElevationConverter(static_cast<mat::ElevationUnits_t>(MapSettings().elevationUnits.Get()));
    if (!sources_.timeOfDay) sources_.timeOfDay = NavTimeOfDay;
    if (!sources_.timeWithSeconds) sources_.timeWithSeconds = [](glo::Time_t t) { return UserTimeStr_t(t).FormatTime(); };
    const QFont base = sources_.font.family().isEmpty() ? font() : sources_.font;
    textFont_ = base;
    textFont_.setWeight(QFont::DemiBold);
    labelFont_ = base;
    labelFont_.setWeight(QFont::ExtraLight);
    setAutoFillBackground(false);
    // Qt does not clear the background of such a widget, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto make = [this](const QFont& f) {
        auto* label = new StatusLabel_t(this);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(f);
        // Mouse events pass through the labels, so a double click on a text still reaches the
        // view.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(kTextColour));
        label->setPalette(palette);
        return label;
    };
    text_ = make(textFont_);
    for (Pane_t& pane : panes_) {
        pane.label = make(labelFont_);
        pane.value = make(textFont_);
    }
    state_ = sources_.navigator->GetState();
    ApplyPaneTypes();
}

// The servers are used here, so they must outlive a registered view.
StatusView_t::~StatusView_t()
{
    if (!registered_) return;
    sources_.positions->RemoveListener(this);
    sources_.navigator->RemoveListener(this);
    sources_.mmp->RemoveListener(this);
}

// A repeated call refreshes the state without registering twice. The not-initialized text comes
// after OnState because it has to replace the text set there.
void StatusView_t::OnInitialUpdate(bool transferInitialized)
{
    if (!registered_) {
        registered_ = true;
        sources_.positions->AddListener(this);
        sources_.navigator->AddListener(this);
        sources_.mmp->AddListener(this);
    }
    OnState(sources_.navigator->GetState());
    if (!transferInitialized) {
        SetStatusText(Text(kStrNotInitialized));
        UpdatePicture();
    }
}

// Reads one pair of settings while guiding and another otherwise, so it must run again whenever
// mode_ enters or leaves 2.
void StatusView_t::ApplyPaneTypes()
{
    Registry_t& s = *sources_.settings;
    const bool guiding = mode_ == 2;
    const std::int32_t types[2] = {static_cast<std::int32_t>((guiding ? s.routingData1 : s.mappingData1).Get()),
                                   static_cast<std::int32_t>((guiding ? s.routingData2 : s.mappingData2).Get())};
    // A stored type outside the table (a damaged setting) shows the field's default.
    const std::int32_t defaults[2] = {guiding ? 5 : 2, guiding ? 7 : 1};
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        // The check also guards the index into kFieldLabels. While guiding, a stored 12 in the
        // first pane becomes 5.
        const std::int32_t type = types[i] >= 0 && types[i] <= 10 ? types[i] : defaults[i];
        std::string label = Text(kFieldLabels[type]);
        if (type == 1) label += " (" + sources_.speed->GetLargeAbbreviation() + ")";
        if (type == 3) label += " (" + sources_.elevation->GetSmallAbbreviation() + ")";
        if (type == 4) label += " (" + sources_.distance->GetSmallAbbreviation() + ")";
        panes_[i].type = type;
        // The label includes the unit, so equal text means the same field and unit; the pane then
        // keeps its value.
        if (panes_[i].label->text().toStdString() == label) continue;
        panes_[i].label->setText(QString::fromStdString(label));
        panes_[i].value->setText(kDash);
        neededPaneWidth_ = 0;  // other fields: their own widest values
    }
    neededPaneWidth_ = NeededPaneWidth();
    Layout();
}

namespace {

// A text fits a control narrower by one pixel than its pane (the separator column) only when it
// is narrower than the control.
std::int32_t NeededTextWidth(QFont font, std::int32_t pixels, const QLabel& label)
{
    // The font is a copy, so the caller's font keeps its size.
    font.setPixelSize(pixels);
    // A text 58 pixels wide asks for a pane of 60: its control is 59 wide, one more than the text.
    return QFontMetrics(font).size(Qt::TextSingleLine, label.text()).width() + 2;
}

} // namespace

// Starts from the width already reached, so the panes do not shrink and grow with each value while
// the fields stay the same.
std::int32_t StatusView_t::NeededPaneWidth() const
{
    std::int32_t needed = neededPaneWidth_;
    for (const Pane_t& pane : panes_)
        needed = std::max({needed, NeededTextWidth(labelFont_, kLabelSmallest, *pane.label),
                           NeededTextWidth(textFont_, kValueSmallest, *pane.value)});
    return needed;
}

void StatusView_t::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// The labels get their rectangles before FitFonts, since the fonts are fitted to the labels'
// sizes.
void StatusView_t::Layout()
{
    layout_ = StatusLayoutFor(width(), height(), panes_.size(), neededPaneWidth_);
    text_->setGeometry(layout_.text);
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        panes_[i].label->setGeometry(layout_.labels[i]);
        panes_[i].value->setGeometry(layout_.values[i]);
    }
    FitFonts();
    update();
}

void StatusView_t::FitFonts()
{
    // Puts the full text back first, so fitting starts from status_ and not from whatever the
    // label shows at the moment.
    if (text_->text().toStdString() != status_) text_->setText(QString::fromStdString(status_));
    afx::FitStaticTextFont(*text_, textFont_, 72, kValueSmallest);
    for (Pane_t& pane : panes_) {
        afx::FitStaticTextFont(*pane.label, labelFont_, 32, kLabelSmallest);
        afx::FitStaticTextFont(*pane.value, textFont_, 72, kValueSmallest);
    }
}

void StatusView_t::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QPen(QColor::fromRgba(kTextColour), 1));
    // The pane controls begin one pixel right of each separator, so they do not cover these lines.
    for (const std::int32_t x : layout_.separators) painter.drawLine(x, 0, x, height() - 1);
    images_.Draw(painter, layout_.icon);
}

void StatusView_t::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Calling an empty std::function would throw.
    if (doubleClicked) doubleClicked();
}

// Leaves the picture alone; callers that want a matching one call UpdatePicture afterwards.
void StatusView_t::SetStatusText(const std::string& text)
{
    if (text == status_) return;
    status_ = text;
    text_->setText(QString::fromStdString(status_));
    afx::FitStaticTextFont(*text_, textFont_, 72, kValueSmallest);
}

// Without a manoeuvre the picture is chosen by comparing status_ with the program's texts, so the
// status text must be set first. A text that matches none of them keeps the previous picture.
void StatusView_t::UpdatePicture(const std::optional<std::uint8_t>& maneuver)
{
    if (maneuver) {
        images_.SetTurnType(*maneuver);
    } else if (status_ == Text(kStrWaiting) || status_ == Text(kStrRouteWaiting)) {
        images_.SetImage(TurnImageList_t::kWaitingForFix);
    } else if (status_ == Text(kStrNotGuiding) || status_ == Text(kStrCalculating)) {
        images_.SetImage(TurnImageList_t::kNotGuiding);
    } else if (status_ == Text(kStrNoUnit) || status_ == Text(kStrLost) || status_ == Text(kStrRouteNoUnit) ||
               status_ == Text(kStrNotInitialized)) {
        images_.SetImage(TurnImageList_t::kNoConnection);
    } else if (status_.find(Text(kStrArrivePrefix)) != std::string::npos || status_.find(Text(kStrArrived)) != std::string::npos) {
        images_.SetImage(TurnImageList_t::kArriving);
    }
    update();
}

void StatusView_t::SetPaneValue(Pane_t& pane, const std::string& value)
{
    if (pane.value->text().toStdString() == value) return;
    pane.value->setText(QString::fromStdString(value));
    // The others were measured when they changed: the new text alone can widen the panes.
    const std::int32_t needed = NeededTextWidth(textFont_, kValueSmallest, *pane.value);
    if (needed > neededPaneWidth_) {
        neededPaneWidth_ = needed;
        // A larger need does not always change the layout: at width 800 with two panes, going from
        // 210 to 230 still gives the cap of 200. When the width does change, Layout fits every
        // font, this value's included.
        if (StatusLayoutFor(width(), height(), panes_.size(), needed).paneWidth != layout_.paneWidth) return Layout();
    }
    afx::FitStaticTextFont(*pane.value, textFont_, 72, kValueSmallest);
}

void StatusView_t::SetAllPanes(const std::string& value, bool navigatorOnly)
{
    for (Pane_t& pane : panes_)
        if (!navigatorOnly || IsNavigatorType(pane.type)) SetPaneValue(pane, value);
}

// Returns false and leaves status untouched until a connection status has been reported.
bool StatusView_t::KnownStatus(ConnectionStatus_t::Status_t& status) const
{
    const auto& known = sources_.positions->GetStatus();
    if (!known.IsSet()) return false;
    status = known.Get();
    return true;
}

void StatusView_t::OnState(std::int32_t state)
{
    const std::int32_t mode = StatusModeOf(state);
    const bool guidingChanged = (mode == 2) != (mode_ == 2);
    // Must be set before ApplyPaneTypes and ShowMessage, which both read mode_.
    mode_ = mode;
    if (guidingChanged) ApplyPaneTypes();
    // Has no initial value; it is read only after KnownStatus returned true.
    ConnectionStatus_t::Status_t known;
    switch (state) {
    case Navigator_t::NoFix:
        if (KnownStatus(known)) {
            SetStatusText(Text(known == kIdentified ? kStrWaiting : kStrNoUnit));
            UpdatePicture();
        }
        break;
    case Navigator_t::FixNoRoute: case Navigator_t::Stopped:
        SetStatusText(Text(kStrNotGuiding));
        UpdatePicture();
        break;
    case Navigator_t::RouteNoFix: case Navigator_t::WaitingForFix:
        if (KnownStatus(known)) {
            SetStatusText(Text(known == kIdentified ? kStrRouteWaiting : kStrRouteNoUnit));
            UpdatePicture();
        }
        break;
    case Navigator_t::CalculatingRoute:
        SetStatusText(Text(kStrCalculating));
        UpdatePicture();
        break;
    case Navigator_t::FollowingRoute:
        // The fix came back while guiding: the last instruction again.
        if (state_ == Navigator_t::RouteNoFix) ShowMessage(std::string(nextText_), std::optional<std::uint8_t>(nextManeuver_));
        break;
    default: break;
    }
    // The comparison relies on the numeric order of the navigator's states. Panes fed by the fix
    // keep their values here.
    if (state <= Navigator_t::WaitingForFix || state == Navigator_t::Stopped) SetAllPanes(kDash, true);
    // Stored last, because the FollowingRoute case above compares with the previous state.
    state_ = state;
}

void StatusView_t::OnMessage(const std::string& text, const NavMessageManeuver_t& maneuver)
{
    ShowMessage(text, ManeuverByte(maneuver));
}

void StatusView_t::ShowMessage(const std::string& text, const std::optional<std::uint8_t>& maneuver)
{
    // The message is kept even when it cannot be shown now, so OnState can bring it back when
    // guidance resumes after a lost fix.
    nextText_ = text;
    nextManeuver_ = maneuver;
    if (mode_ != 2) return;
    SetStatusText(text);
    UpdatePicture(maneuver);
}

std::string StatusView_t::NavigatorValue(std::int32_t type) const
{
    const Navigator_t::Progress_t& p = sources_.navigator->GetProgress();
    const auto arrival = [&](double seconds) {
        // Arrival counts from the time of the fix, not from the computer's clock: a fix at
        // 10:00:00 with 90 seconds left gives 10:01:30.
        glo::Time_t at = p.fixTime;
        at += glo::TimeSpan_t(seconds);
        return sources_.timeOfDay(at);
    };
    switch (type) {
    case 5: return sources_.distance->FormatWithUnit(p.distanceToNext, true);
    case 6: return sources_.distance->FormatWithUnit(p.distanceToDestination, true);
    // A negative time stands for an unknown one and shows dashes, here and in the cases below.
    case 7: return p.timeToNext < 0 ? kDash : glo::TimeSpan_t(p.timeToNext).Format(1, 0, false);
    case 8: return p.timeToDestination < 0 ? kDash : glo::TimeSpan_t(p.timeToDestination).Format(1, 0, false);
    case 9: return p.timeToNext < 0 ? kDash : arrival(p.timeToNext);
    case 10: return p.timeToDestination < 0 ? kDash : arrival(p.timeToDestination);
    default: return kDash;
    }
}

void StatusView_t::OnProgress()
{
    // Relies on fixValid_ as last set by OnPvt or OnMmp; without a fix the route figures show
    // dashes.
    for (Pane_t& pane : panes_)
        if (IsNavigatorType(pane.type)) SetPaneValue(pane, fixValid_ ? NavigatorValue(pane.type) : kDash);
}

std::string StatusView_t::FixValue(std::int32_t type, const ioa::PvtData_t& fix) const
{
    switch (type) {
    case 0: return sources_.timeWithSeconds(fix.GetTime());
    // Speed over ground from its two components: 3 east and 4 north give 5.
    case 1: return sources_.speed->FormatLargeNumber(std::hypot(static_cast<double>(fix.eastVelocity), static_cast<double>(fix.northVelocity)), true);
    case 3: {
        if (fix.fixType < 3) return kDash;  // a 2-D fix has no altitude
        return sources_.elevation->FormatNumber(static_cast<double>(fix.altitude) + static_cast<double>(fix.mslHeight), true);
    }
    case 4: return sources_.distance->FormatNumber(fix.GetHorizontalError(), true);
    default: return {};
    }
}

void StatusView_t::OnPvt(const ioa::PvtData_t& fix)
{
    fixValid_ = fix.HasFix();
    if (!fixValid_) {
        // The two states with a route waiting for its fix have their own text.
        const std::uint32_t wanted = state_ == Navigator_t::RouteNoFix || state_ == Navigator_t::WaitingForFix ? kStrRouteWaiting : kStrWaiting;
        if (status_ != Text(wanted)) {
            SetStatusText(Text(wanted));
            UpdatePicture();
        }
        SetAllPanes(kDash, false);
        return;
    }
    // The heading, type 2, is left to OnMmp, and types 5 to 10 to OnProgress.
    for (Pane_t& pane : panes_)
        if (pane.type == 0 || pane.type == 1 || pane.type == 3 || pane.type == 4) SetPaneValue(pane, FixValue(pane.type, fix));
}

// Uses heading_, which OnMmp sets just before. A heading that cannot be expressed ends in
// OutOfRange_t and shows dashes.
std::string StatusView_t::HeadingValue(const MmpData_t& data) const
{
    try {
        return geo::GetSettings().GetHeading().GetText(geo::Vector_t(data.position, 1.0, heading_), 0);
    } catch (const glo::OutOfRange_t&) {
        return kDash;
    }
}

void StatusView_t::OnMmp(const MmpData_t& data)
{
    // Without guidance the status text describes the current place; when there is no description
    // it says simulating or not guiding. The picture set by OnState stays.
    if (mode_ == 1) {
        std::string text = data.Describe();
        if (text.empty()) text = Text(sources_.simulating && sources_.simulating() ? kStrSimulating : kStrNotGuiding);
        if (text != status_) {
            SetStatusText(text);
            update();
        }
    }
    // The map-matching server may hear of the fix before this view does.
    const auto& last = sources_.positions->GetLastFix();
    fixValid_ = last.IsSet() && last.Get().HasFix();
    // With lock on road the heading is that of the map-matched data, otherwise the position
    // server's. It has to be set before HeadingValue runs below.
    heading_ = sources_.settings->lockOnRoad.Get() ? data.heading : sources_.positions->GetHeading();
    for (Pane_t& pane : panes_) {
        if (!fixValid_) SetPaneValue(pane, kDash);
        else if (pane.type == 2) SetPaneValue(pane, HeadingValue(data));
    }
}

void StatusView_t::OnConnectionStatus(ConnectionStatus_t::Status_t status)
{
    // Outside mode 0 the status text belongs to guidance or the place description, so connection
    // changes are ignored.
    if (mode_ != 0) return;
    const bool routeWaiting = state_ == Navigator_t::RouteNoFix || state_ == Navigator_t::WaitingForFix;
    switch (status) {
    case kNoUnit: SetStatusText(Text(routeWaiting ? kStrRouteNoUnit : kStrNoUnit)); break;
    case kIdentified: SetStatusText(Text(routeWaiting ? kStrRouteWaiting : kStrWaiting)); break;
    case kLost:
    case kFailed:  // the link's receiver stopped on an error: lost as well
        SetAllPanes(kDash, false);
        SetStatusText(Text(kStrLost));
        break;
    default: glo::Assert(false, "StatusView", 884);
    }
    // Runs after the switch because the picture follows from the text just set.
    UpdatePicture();
}

} // namespace app
