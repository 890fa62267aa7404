#ifndef WIN_REGKEY_H
#define WIN_REGKEY_H
// WIN_RegKey.h - an open registry key (a shared handle and the key's name), the two policies by
// which a key path is opened, and the process-wide standard keys every component keeps its values under.

#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_SmartPtr.h"
#include "pal/PAL_Registry.h"
#include "win/WIN_Exception.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace win {

// Registry value types, as stored.
enum : std::uint32_t {
    kRegSz = pal::kRegString,
    kRegBinary = pal::kRegBinary,
    kRegDword = pal::kRegDword,
};

// One open key of a hive. Without write access (a key opened by KeyReader_t) setting values,
// deleting values and creating sub-keys fail with code 5, as a handle with read access only does.
class RegKeyHandle_t : public glo::RefCounter_t, public glo::NonCopyable_t {
public:
    RegKeyHandle_t(std::shared_ptr<pal::Registry_t> store, pal::RegKeyId_t id, bool writable);

    pal::Registry_t& Store() const noexcept { return *store_; }
    const std::shared_ptr<pal::Registry_t>& SharedStore() const noexcept { return store_; }
    pal::RegKeyId_t Id() const noexcept { return id_; }
    bool IsWritable() const noexcept { return writable_; }

private:
    std::shared_ptr<pal::Registry_t> store_;
    pal::RegKeyId_t id_;
    bool writable_;
};

class RegKey_t {
public:
    // Opens one sub-key name below a parent key.
    class KeyInitializer_t {
    public:
        virtual ~KeyInitializer_t() = default;
        virtual glo::SmartPtr_t<RegKeyHandle_t> Open(const RegKeyHandle_t& parent,
                                                     const std::string& name) const = 0;
    };
    // Creates what is missing; the key is opened for reading and writing.
    class KeyCreator_t : public KeyInitializer_t {
    public:
        glo::SmartPtr_t<RegKeyHandle_t> Open(const RegKeyHandle_t& parent,
                                             const std::string& name) const override;
    };
    // Opens for reading only; a missing key fails with code 2.
    class KeyReader_t : public KeyInitializer_t {
    public:
        glo::SmartPtr_t<RegKeyHandle_t> Open(const RegKeyHandle_t& parent,
                                             const std::string& name) const override;
    };

    // The root of a hive ("HKEY_CURRENT_USER" is the user hive, "HKEY_LOCAL_MACHINE" the machine hive).
    RegKey_t(pal::Hive_t root, std::string displayName);
    // The root of a given store (tools and tests).
    RegKey_t(std::shared_ptr<pal::Registry_t> store, std::string displayName);
    // Opens a relative path ("Software\Velmor\Common") component by component through the policy.
    RegKey_t(const RegKey_t& parent, const std::string& path, const KeyInitializer_t& policy);

    // The sub-key at an enumeration index (sorted by name, without regard to case).
    static RegKey_t OpenSubKeyAt(const RegKey_t& parent, std::uint32_t index);
    static RegKey_t OpenSubKeyAtReadOnly(const RegKey_t& parent, std::uint32_t index);

    // The last component of the path it was opened by, or the root's display name.
    const std::string& GetName() const noexcept { return name_; }

    std::uint32_t CountSubKeys() const;
    std::string GetSubKeyName(std::uint32_t index) const;
    std::uint32_t GetValueCount() const;
    // Value names in the order the values were created.
    std::string GetValueName(std::uint32_t index) const;
    bool HasSubKey(const std::string& path) const;
    bool IsSubKeyMissing(const std::string& path) const { return !HasSubKey(path); }

    // True when the value exists and can be read.
    bool HasValue(const std::string& name) const;
    // The stored type and bytes; empty when the value is missing or cannot be read.
    std::optional<pal::RegData_t> TryQueryValue(const std::string& name) const;
    // Reads a value of exactly this type and size (code 0 when only type or size differ).
    void QueryValue(const std::string& name, std::uint32_t type, void* buffer, std::uint32_t size) const;
    // A REG_SZ value; the text ends at its first NUL.
    std::string QueryString(const std::string& name) const;

    void SetValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size) const;
    // REG_SZ of the text and a terminating NUL.
    void SetString(const std::string& name, const std::string& text) const;
    void DeleteValue(const std::string& name) const;

    // Deletes the sub-key (a relative path) with everything below it, in one transaction.
    // A missing sub-key is nothing to delete.
    void DeleteSubKeyTree(const std::string& name) const;
    // Deletes the sub-key at an enumeration index with everything below it.
    void DeleteSubKeys(std::uint32_t index) const;
    // Deletes every sub-key whose name equals name.
    void DeleteSubKeysNamed(const std::string& name) const;

    const RegKeyHandle_t& GetHandle() const noexcept { return *handle_; }

private:
    RegKey_t(glo::SmartPtr_t<RegKeyHandle_t> handle, std::string name);
    static RegKey_t OpenSubKeyAt(const RegKey_t& parent, std::uint32_t index,
                                 const KeyInitializer_t& policy);
    void OpenPath(const RegKey_t& parent, const std::string& path, const KeyInitializer_t& policy);
    void CheckWritable(const std::string& name) const;

    glo::SmartPtr_t<RegKeyHandle_t> handle_;
    std::string name_;
};

// Writes made until Commit go to the file in one transaction, and none of them when the batch
// ends without Commit. A settings object of many values builds them inside one: declared as its
// first member and committed at the end of its constructor, 300 write-backs cost one commit.
class RegBatch_t {
public:
    explicit RegBatch_t(const RegKey_t& key);
    void Commit();

private:
    std::shared_ptr<pal::Registry_t> store_;
    std::string name_;
    std::optional<pal::Registry_t::Batch_t> batch_;
};

// The standard keys, built on first use and kept until the process ends.
const RegKey_t& CurrentUserKey();
const RegKey_t& LocalMachineKey();
// HKEY_CURRENT_USER\Software\Velmor, created when missing.
const RegKey_t& MakerUserKey();
// HKEY_LOCAL_MACHINE\Software\Velmor, read only; fails when missing.
const RegKey_t& MakerMachineKey();
// MakerUserKey + "Common": values shared by the maker's programs.
const RegKey_t& CommonSettingsKey();
// MakerUserKey + the running program's product name + "Settings".
const RegKey_t& AppSettingsKey();
// MakerUserKey + productName + "Settings", created in two steps: the product's key, then "Settings".
RegKey_t OpenAppSettingsKey(const std::string& productName);
bool MakerMachineKeyExists();

} // namespace win

#endif
