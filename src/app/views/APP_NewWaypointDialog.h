#ifndef APP_NEWWAYPOINTDIALOG_H
#define APP_NEWWAYPOINTDIALOG_H
// APP_NewWaypointDialog.h - the dialog of a new waypoint made on the map: the waypoint is made
// first (at the clicked point, or from the feature under it), then the dialog shows its name,
// symbol, position and comment. OK stores what was changed and ends the edit as one undo step;
// Cancel takes the new waypoint away again.

#include "udb/UDB_Database.h"

#include <QDialog>

#include <functional>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace app {

class NewWaypointDialog_t : public QDialog {
    Q_OBJECT
public:
    // Over a waypoint already inserted into the database (the edit's transaction still open).
    // Made for a waypoint the user had before (its properties), the title names it; for a stop of
    // the route being edited (its properties from the route stops page) the title says so.
    enum class Purpose_t { kNew, kProperties, kRouteStop };
    NewWaypointDialog_t(udb::Database_t& database, const udb::WaypointId_t& key, QWidget* parent = nullptr,
                        Purpose_t purpose = Purpose_t::kNew);

    // The fields (tests fill them as a user would).
    QLineEdit* NameField() const noexcept { return name_; }
    QSpinBox* SymbolField() const noexcept { return symbol_; }
    QDoubleSpinBox* LatitudeField() const noexcept { return latitude_; }
    QDoubleSpinBox* LongitudeField() const noexcept { return longitude_; }
    QLineEdit* CommentField() const noexcept { return comment_; }

    // Writes the fields into the waypoint; false (with the reason shown in the dialog) when the
    // name is empty or taken by another waypoint.
    bool Store();
    const udb::WaypointId_t& GetKey() const noexcept { return key_; }
    QString GetError() const;

    void accept() override;

    // Runs the dialog modally; tests answer instead of the user.
    static std::function<bool(NewWaypointDialog_t&)>& Runner();

private:
    udb::Database_t& database_;
    udb::WaypointId_t key_;
    udb::Waypoint_t original_;
    QLineEdit* name_ = nullptr;
    QSpinBox* symbol_ = nullptr;
    QDoubleSpinBox* latitude_ = nullptr;
    QDoubleSpinBox* longitude_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QLabel* error_ = nullptr;
};

// Makes a new waypoint with make (its transaction left open), runs the dialog over it and ends
// the edit: OK ends the transaction (one undo step), Cancel rolls the new waypoint back. The key
// when OK; none when cancelled.
std::optional<udb::WaypointId_t> RunNewWaypointDialog(udb::Database_t& database,
                                                      const std::function<udb::WaypointId_t()>& make,
                                                      QWidget* parent = nullptr);

} // namespace app

#endif
