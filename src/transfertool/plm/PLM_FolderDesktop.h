#ifndef PLM_FOLDERDESKTOP_H
#define PLM_FOLDERDESKTOP_H
// PLM_FolderDesktop.h - the Palm desktop as a folder that the user's own HotSync tool reads:
//
//   FOLDER/Users/NAME/                  one HotSync user (a name of up to 20 bytes)
//   FOLDER/Users/NAME/user.conf         optional: "Id=NUMBER", and under "[SECTION]" lines
//                                       "KEY=VALUE" (the track conduit's "[TrackConduit]",
//                                       "FileName=PATH")
//   FOLDER/Users/NAME/Install/          files for the handheld's own memory at the next HotSync
//   FOLDER/Users/NAME/Locations/PLACE/  files for another install location (a card in the
//                                       handheld); an optional PLACE/.kind names its kind in four
//                                       letters
//   FOLDER/Conduits/CREATOR             a conduit of that creator code is installed
//
// A user without an Id line has the id made from the name. Queued files are moved into the
// install folder when it is on the same file system and copied there under a temporary name and
// renamed otherwise; links are never followed into or inside the folder.

#include "PLM_Desktop.h"

namespace plm {

class FolderDesktop_t : public Desktop_t {
public:
    // Throws PalmMissing_t when folder is not a folder, UserDataMissing_t when it has no Users.
    explicit FolderDesktop_t(std::string folder);

    std::int32_t FindConduit(const std::string& creator) override;
    std::int32_t UserCount() override;
    std::int32_t UserIdAt(std::int32_t index, std::uint32_t& id) override;
    std::int32_t UserName(std::uint32_t id, char* buffer, std::uint32_t& size) override;
    std::int32_t UserIdByName(const std::string& name, std::uint32_t& id) override;
    std::int32_t UserSetting(std::uint32_t id, const std::string& section, const std::string& key, char* buffer,
                             std::uint32_t& size, const std::string& def) override;
    std::int32_t LocationCount(std::uint32_t user, std::uint16_t& count) override;
    std::int32_t LocationIds(std::uint32_t user, std::uint32_t* ids, std::uint16_t& count) override;
    std::int32_t LocationKind(std::uint32_t user, std::uint32_t location, std::uint32_t& kind) override;
    std::int32_t LocationName(std::uint32_t user, std::uint32_t location, char* buffer, std::uint32_t& size) override;
    std::int32_t QueueForHandheld(const std::string& user, const std::string& path) override;
    std::int32_t QueueForHandheldFallback(const std::string& user, const std::string& path) override;
    std::int32_t QueueForLocation(std::uint32_t user, std::uint32_t location, const std::string& path) override;
    std::int32_t QueueForLocationFallback(std::uint32_t user, std::uint32_t location, const std::string& path) override;

    // The id of a user folder without an Id line.
    static std::uint32_t IdFromName(const std::string& name);

private:
    std::string UserFolder(const std::string& name) const;
    // The user folder's name of an id, "" for none.
    std::string NameOf(std::uint32_t id) const;
    std::vector<std::string> Users() const;
    std::vector<std::string> Locations(const std::string& user) const;
    std::uint32_t IdOf(const std::string& name) const;

    std::string folder_;
};

} // namespace plm

#endif
