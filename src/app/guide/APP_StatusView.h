#ifndef APP_STATUSVIEW_H
#define APP_STATUSVIEW_H
// APP_StatusView.h - the information bar under the map: the turn picture at the left, a large
// status or next-turn text in the middle and two data fields at the right. Without guidance it
// shows the receiver's or the fix's status, or the road being driven, with two mapping fields
// (heading and speed at first); while guiding, the next turn's instruction and picture with two
// routing fields (distance and time to the next turn at first). The info-bar page of the
// preferences chooses the fields ("StatusView" settings). It listens to the position server, the
// map-matching server and the navigator, all on the user-interface thread.

#include "app/guide/APP_GuideNav.h"
#include "app/guide/APP_TurnImageList.h"
#include "app/link/APP_PvtServer.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_Navigator.h"
#include "app/shell/APP_Registry.h"
#include "mat/MAT_UnitConverter.h"

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app {

// Where the parts of the status view go in a client area of w x h with n panes.
struct StatusLayout_t {
    std::int32_t iconSize = 0;
    std::int32_t paneWidth = 0;
    QRect icon;                  // the picture's square (centred vertically when 27 or more)
    QRect text;                  // the status text
    std::vector<QRect> labels, values;  // per pane, left to right
    std::vector<std::int32_t> separators;  // x of each pane boundary line
};
// A pane is a tenth of the width, or wider when its texts need more (neededPaneWidth, at the
// smallest font heights), but the panes together take at most half of the width.
StatusLayout_t StatusLayoutFor(std::int32_t width, std::int32_t height, std::size_t panes, std::int32_t neededPaneWidth = 0);

// The mode of a navigation state: 0 no fix or waiting, 1 a fix without guidance, 2 guiding.
std::int32_t StatusModeOf(std::int32_t state);

// What the view reads and formats with (null members: the program's own).
struct StatusViewSources_t {
    PvtServer_t* positions = nullptr;
    MmpServer_t* mmp = nullptr;
    Navigator_t* navigator = nullptr;
    Registry_t* settings = nullptr;
    const mat::UnitEntry_t* distance = nullptr;
    const mat::UnitEntry_t* speed = nullptr;
    const mat::UnitEntry_t* elevation = nullptr;
    std::function<bool()> simulating;             // the simulator drives the fixes
    std::function<std::string(glo::Time_t)> timeOfDay;     // without seconds
    std::function<std::string(glo::Time_t)> timeWithSeconds;
    QFont font;                                   // the map font (empty family: the widget's)
};

class StatusView_t : public QWidget, public MmpListener_t, public NavListener_t, public PvtListener_t {
    Q_OBJECT
public:
    explicit StatusView_t(const StatusViewSources_t& sources = {}, QWidget* parent = nullptr);
    ~StatusView_t() override;

    // Registers with the three servers and takes the navigator's state; transferInitialized
    // false shows the first-run text.
    void OnInitialUpdate(bool transferInitialized = true);
    // The info-bar page changed the field types.
    void ApplyPaneTypes();

    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnMmp(const MmpData_t& data) override;
    void OnConnectionStatus(ConnectionStatus_t::Status_t status) override;
    void OnProgress() override;
    void OnMessage(const std::string& text, const NavMessageManeuver_t& maneuver) override;
    void OnState(std::int32_t state) override;

    // What the view shows (tests, the look).
    std::int32_t GetMode() const noexcept { return mode_; }
    std::int32_t GetIconSize() const noexcept { return layout_.iconSize; }
    const StatusLayout_t& GetLayout() const noexcept { return layout_; }
    const std::string& GetStatusText() const noexcept { return status_; }
    std::int32_t GetPicture() const noexcept { return images_.GetImage(); }
    std::int32_t GetPaneType(std::size_t pane) const { return panes_.at(pane).type; }
    std::string GetPaneLabel(std::size_t pane) const { return panes_.at(pane).label->text().toStdString(); }
    std::string GetPaneValue(std::size_t pane) const { return panes_.at(pane).value->text().toStdString(); }
    QLabel& GetTextControl() const noexcept { return *text_; }

    // Told on a double click (the preferences on the info-bar page).
    std::function<void()> doubleClicked;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Pane_t {
        std::int32_t type = -1;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
    };
    void ShowMessage(const std::string& text, const std::optional<std::uint8_t>& maneuver);
    void SetStatusText(const std::string& text);
    void UpdatePicture(const std::optional<std::uint8_t>& maneuver = std::nullopt);
    void SetPaneValue(Pane_t& pane, const std::string& value);
    void SetAllPanes(const std::string& value, bool navigatorOnly);
    std::string NavigatorValue(std::int32_t type) const;
    std::string FixValue(std::int32_t type, const ioa::PvtData_t& fix) const;
    std::string HeadingValue(const MmpData_t& data) const;
    void FitFonts();
    // The pane width the panes' texts need at their smallest fonts; the widest since the pane
    // types were applied, so that a pane does not change its width with every new value.
    std::int32_t NeededPaneWidth() const;
    void Layout();
    bool KnownStatus(ConnectionStatus_t::Status_t& status) const;

    StatusViewSources_t sources_;
    std::int32_t mode_ = 0;
    TurnImageList_t images_;
    StatusLayout_t layout_;
    std::string status_;
    QLabel* text_;
    std::array<Pane_t, 2> panes_;
    QFont textFont_, labelFont_;
    std::int32_t neededPaneWidth_ = 0;
    bool fixValid_ = false;
    double heading_ = 0;
    std::int32_t state_ = 0;
    std::string nextText_;
    std::optional<std::uint8_t> nextManeuver_;
    bool registered_ = false;
};

} // namespace app

#endif
