#ifndef FND_FINDDIALOGBASE_H
#define FND_FINDDIALOGBASE_H
// FND_FindDialogBase.h - the base of the find dialogs: the results list (each result with its
// picture, its distance and bearing from the map's centre or from the position a dialog searched
// around, sorted by any column), the OK,
// Waypoint, Properties and Preferences buttons and a button of the caller's, the map following
// the selected result, Cancel restoring the map's view; the window's place and the list's
// columns are kept under the dialog's settings key.

#include "fnd/FND_FindResult.h"
#include "fnd/FND_Registry.h"
#include "map/draw/MAP_FeatureImages.h"

#include <QDialog>
#include <QIcon>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTreeWidget;

namespace fnd {

// What the find dialogs do on the map window.
class FindMapView_t {
public:
    virtual ~FindMapView_t() = default;
    // The position distances and bearings are measured from; none: the lists show the names
    // alone, without the distance and bearing columns.
    virtual std::optional<geo::Position_t> Reference() const = 0;
    // Remembers the view (when the dialog opens) and restores it (on Cancel).
    virtual void Remember() = 0;
    virtual void Restore() = 0;
    // Centres the map on the result at zoom level 23 and marks it with a popup (switching the
    // map to the result's product when it is another).
    virtual void Show(FindResult_t& result) = 0;
    // A distance as the lists show it (the user's unit); kilometres by default.
    virtual QString DistanceText(double metres) const;
    // The picture of a result in the lists; none by default.
    virtual QIcon Icon(const FindResult_t& result) const;
};

// A text of the language resources by its string id.
QString ResourceText(std::uint32_t id);

// The columns of a results list: name, distance and bearing, sortable.
void SetUpResultsList(QTreeWidget* list);
// The distance and bearing columns at least as wide as their texts and headings.
void WidenToContents(QTreeWidget* list);

// The results list of the find dialogs: name, distance and bearing; the no-results row.
class ResultsList_t {
public:
    ResultsList_t(QTreeWidget* list, FindMapView_t& view) : list_(list), view_(view) {}
    void Fill(const std::vector<FindResult_t>& results);
    // The position the distances and bearings are measured from instead of the view's reference
    // (a search around another point measures from that point); none: the view's again.
    void SetReference(std::optional<geo::Position_t> from) { from_ = from; }
    std::optional<geo::Position_t> Reference() const { return from_ ? from_ : view_.Reference(); }
    // The index of the selected result, or -1; selects the row of a result (none for -1).
    int Selected() const;
    void Select(int index);
    QTreeWidget* Widget() const noexcept { return list_; }

private:
    QTreeWidget* list_;
    FindMapView_t& view_;
    std::optional<geo::Position_t> from_;
};

// The base of the find dialogs: the results list with its OK and Waypoint buttons; selecting a
// result shows it on the map; OK remembers it among the recent results (the user's own
// waypoints aside) and keeps it as the chosen one; Cancel restores the map's view.
class FindDialogBase_t : public QDialog, private map::ImageListener_t {
    Q_OBJECT
public:
    FindDialogBase_t(FindMapView_t& view, Registry_t& settings, QWidget* parent);
    ~FindDialogBase_t() override;
    // The rows written again (units, pictures), the selected one selected and shown again.
    void RefreshRows();

    QTreeWidget* List() const noexcept { return list_.Widget(); }
    const std::vector<FindResult_t>& Results() const noexcept { return results_; }
    // Selects the row of a result, as a click does: the map shows it.
    void Select(int index) { list_.Select(index); }
    const std::optional<FindResult_t>& Chosen() const noexcept { return chosen_; }
    // The waypoint button (shown when given): makes or shows the waypoint of the selected result.
    void SetWaypointAction(std::function<void(FindResult_t&)> action);
    QPushButton* WaypointButton() const noexcept { return waypoint_; }
    // The properties button (shown when given): enabled for a selected result that has them.
    void SetPropertiesAction(std::function<bool(FindResult_t&)> has, std::function<void(FindResult_t&)> show);
    QPushButton* PropertiesButton() const noexcept { return properties_; }
    // The preferences button (shown when given); the rows are written again afterwards, in the
    // units the preferences may have changed.
    void SetPreferencesAction(std::function<void()> action);
    QPushButton* PreferencesButton() const noexcept { return preferences_; }
    // One further button of the caller's for the selected result (enabled while one is).
    QPushButton* AddExtraButton(const QString& text, std::function<void(FindResult_t&)> action);
    QPushButton* ExtraButton() const noexcept { return extra_; }
    // The OK button's text (the caller's word for what OK does).
    void SetOkText(const QString& text);

    void accept() override;
    void reject() override;
    void done(int result) override;

    // Keeps the window's place under the find settings' sub-key of that name ("Position": 16
    // bytes, left, top, right and bottom as signed 32-bit little-endian numbers): the stored
    // place is taken when the dialog first shows, if it still touches the desktop, and the
    // place is stored again when it closes. The list's columns are kept under its sub-key
    // "Header", one sub-key per column ("0" to "2") with "Width" and "Position" (the place the
    // user dragged it to).
    void KeepPosition(const std::string& name);
    // The index of the selected result, or -1.
    int SelectedIndex() const { return list_.Selected(); }
    // The position the list's distances and bearings are measured from (see ResultsList_t).
    std::optional<geo::Position_t> MeasuredFrom() const { return list_.Reference(); }

protected:
    void showEvent(QShowEvent* event) override;
    // The list and the buttons, for the derived dialog's layout.
    QDialogButtonBox* Buttons() const noexcept { return buttons_; }
    // After the preferences ran (before the rows are written again): what the dialog shows in
    // the user's units besides the rows.
    virtual void OnPreferencesDone() {}
    // Measures the list's distances and bearings from the position searched around.
    void MeasureFrom(const geo::Position_t& from) { list_.SetReference(from); }
    // Shows the results, the first one selected when asked.
    void ShowResults(std::vector<FindResult_t> results, bool selectFirst = true);

    FindMapView_t& view_;
    Registry_t& settings_;

private:
    void OnSelected(int index);
    void ImageListChanged() override;
    QPushButton* AddActionButton(const QString& text, const char* id);
    void ShowActionButtons();
    void RestoreColumns();
    void StoreColumns();

    ResultsList_t list_;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* waypoint_ = nullptr;
    QPushButton* properties_ = nullptr;
    QPushButton* preferences_ = nullptr;
    QPushButton* extra_ = nullptr;
    std::function<void(FindResult_t&)> waypointAction_;
    std::function<bool(FindResult_t&)> hasProperties_;
    std::function<void(FindResult_t&)> showProperties_;
    std::function<void()> preferencesAction_;
    std::vector<FindResult_t> results_;
    std::optional<FindResult_t> chosen_;
    std::string positionKey_;
    bool positioned_ = false;
};

} // namespace fnd

#endif
