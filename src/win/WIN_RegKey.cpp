/*
 * Opens, reads, changes and deletes keys and values of a registry store. A key object pairs a
 * display name with a shared handle, which holds the store, the key's id and whether writing is
 * allowed. Paths are walked one component at a time, and a policy object decides how each step is
 * opened: the creator yields writable handles, the reader read-only ones. Store calls mostly run
 * through Checked, so callers see win::RegError_t. The well-known keys at the end are built on
 * first use, each from its parent.
 */
#include "win/WIN_RegKey.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Exception.h"

#include <cstring>
#include <utility>

namespace win {
namespace {

// Runs a store call; a store failure becomes win::RegError_t naming the key or value.
template <class Call_t>
auto Checked(const char* sourceFile, unsigned line, const std::string& name, Call_t&& call)
{
    // Other exception types pass through unchanged. Calls that return nothing work as well, since
    // the return type is deduced.
    try {
        return call();
    } catch (const pal::RegistryError_t& e) {
        throw RegError_t(sourceFile, line, name, e.Code());
    }
}

glo::SmartPtr_t<RegKeyHandle_t> NewHandle(const RegKeyHandle_t& parent, pal::RegKeyId_t id, bool writable)
{
    // The child shares its parent's store, because the id has meaning only there, and so keeps the
    // store alive on its own.
    return glo::SmartPtr_t<RegKeyHandle_t>(new RegKeyHandle_t(parent.SharedStore(), id, writable));
}

} // namespace

RegKeyHandle_t::RegKeyHandle_t(std::shared_ptr<pal::Registry_t> store, pal::RegKeyId_t id, bool writable)
    : store_(std::move(store)), id_(id), writable_(writable) {}

glo::SmartPtr_t<RegKeyHandle_t> RegKey_t::KeyCreator_t::Open(const RegKeyHandle_t& parent,
                                                            const std::string& name) const
{
    const pal::RegKeyId_t id = Checked(__FILE__, __LINE__, name, [&] {
        if (parent.IsWritable()) return parent.Store().CreateKey(parent.Id(), name);
        // Creating below a read-only key needs the right to create sub-keys; opening does not.
        try {
            return parent.Store().OpenKey(parent.Id(), name);
        } catch (const pal::RegistryError_t& e) {
            // A missing key would have to be created, which the parent does not allow, so it is
            // reported as access denied. Other errors keep their code.
            if (e.Code() != pal::kRegNotFound) throw;
            throw pal::RegistryError_t(pal::kRegAccessDenied, e.what());
        }
    });
    // Writable even below a read-only parent, so the next step of a path may create keys.
    return NewHandle(parent, id, true);
}

glo::SmartPtr_t<RegKeyHandle_t> RegKey_t::KeyReader_t::Open(const RegKeyHandle_t& parent,
                                                           const std::string& name) const
{
    const pal::RegKeyId_t id =
        Checked(__FILE__, __LINE__, name, [&] { return parent.Store().OpenKey(parent.Id(), name); });
    return NewHandle(parent, id, false);
}

RegKey_t::RegKey_t(pal::Hive_t root, std::string displayName)
    : RegKey_t(pal::Registry_t::ForHive(root), std::move(displayName)) {}

// A store's root handle is writable, so the creator policy can add keys directly below it.
RegKey_t::RegKey_t(std::shared_ptr<pal::Registry_t> store, std::string displayName)
    : handle_(new RegKeyHandle_t(std::move(store), pal::kRootKey, true)), name_(std::move(displayName)) {}

RegKey_t::RegKey_t(glo::SmartPtr_t<RegKeyHandle_t> handle, std::string name)
    : handle_(std::move(handle)), name_(std::move(name)) {}

RegKey_t::RegKey_t(const RegKey_t& parent, const std::string& path, const KeyInitializer_t& policy)
{
    OpenPath(parent, path, policy);
}

void RegKey_t::OpenPath(const RegKey_t& parent, const std::string& path, const KeyInitializer_t& policy)
{
    glo::SmartPtr_t<RegKeyHandle_t> current = parent.handle_;
    std::string rest = path;
    std::string head;
    // The path "A\B\" opens A, then B, and stops because nothing is left after the trailing
    // backslash. The body runs at least once, so an empty path meets the Assert, as does a leading
    // or doubled backslash.
    do {
        const std::size_t slash = rest.find('\\');
        head = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        glo::Assert(!head.empty(), __FILE__, __LINE__);
        current = policy.Open(*current, head);
    } while (!rest.empty());
    // Set only after the whole walk has succeeded. The key is named after its last component, not
    // after the path.
    handle_ = current;
    name_ = head;
}

RegKey_t RegKey_t::OpenSubKeyAt(const RegKey_t& parent, std::uint32_t index)
{
    return OpenSubKeyAt(parent, index, KeyCreator_t());
}

RegKey_t RegKey_t::OpenSubKeyAtReadOnly(const RegKey_t& parent, std::uint32_t index)
{
    return OpenSubKeyAt(parent, index, KeyReader_t());
}

RegKey_t RegKey_t::OpenSubKeyAt(const RegKey_t& parent, std::uint32_t index, const KeyInitializer_t& policy)
{
    glo::Assert(index < parent.CountSubKeys(), __FILE__, __LINE__);
    const std::string name = parent.GetSubKeyName(index);
    // The name is passed to the policy as a single component and is not split at backslashes.
    return RegKey_t(policy.Open(*parent.handle_, name), name);
}

std::uint32_t RegKey_t::CountSubKeys() const
{
    return Checked(__FILE__, __LINE__, name_, [&] { return handle_->Store().QueryInfo(handle_->Id()).subKeys; });
}

std::string RegKey_t::GetSubKeyName(std::uint32_t index) const
{
    return Checked(__FILE__, __LINE__, name_, [&] { return handle_->Store().EnumKey(handle_->Id(), index); });
}

std::uint32_t RegKey_t::GetValueCount() const
{
    return Checked(__FILE__, __LINE__, name_, [&] { return handle_->Store().QueryInfo(handle_->Id()).values; });
}

std::string RegKey_t::GetValueName(std::uint32_t index) const
{
    glo::Assert(index < GetValueCount(), __FILE__, __LINE__);
    return Checked(__FILE__, __LINE__, name_, [&] { return handle_->Store().EnumValue(handle_->Id(), index); });
}

bool RegKey_t::HasSubKey(const std::string& path) const
{
    try {
        // The temporary key exists only to see whether the path opens. The reader policy matters:
        // the creator could add the very key being looked for.
        RegKey_t(*this, path, KeyReader_t());
        return true;
    } catch (const RegError_t&) {
        return false;
    }
}

bool RegKey_t::HasValue(const std::string& name) const
{
    return TryQueryValue(name).has_value();
}

std::optional<pal::RegData_t> RegKey_t::TryQueryValue(const std::string& name) const
{
    try {
        return handle_->Store().QueryValue(handle_->Id(), name);
    } catch (const pal::RegistryError_t&) {
        // A store failure looks the same as a missing value here, and therefore also in HasValue.
        // Callers that must tell them apart use QueryValue or QueryString.
        return std::nullopt;
    }
}

void RegKey_t::QueryValue(const std::string& name, std::uint32_t type, void* buffer, std::uint32_t size) const
{
    const auto data = Checked(__FILE__, __LINE__, name, [&] { return handle_->Store().QueryValue(handle_->Id(), name); });
    if (!data) throw RegError_t(__FILE__, __LINE__, name, pal::kRegNotFound);
    // Type and size must match exactly; a mismatch is reported with code 0, which sets it apart
    // from a missing value. The buffer is untouched in either case.
    if (data->type != type || data->bytes.size() != size) throw RegError_t(__FILE__, __LINE__, name, 0);
    // Skipping the copy for size 0 allows a null buffer.
    if (size > 0) std::memcpy(buffer, data->bytes.data(), size);
}

std::string RegKey_t::QueryString(const std::string& name) const
{
    const auto data = Checked(__FILE__, __LINE__, name, [&] { return handle_->Store().QueryValue(handle_->Id(), name); });
    if (!data) throw RegError_t(__FILE__, __LINE__, name, pal::kRegNotFound);
    if (data->type != kRegSz) throw RegError_t(__FILE__, __LINE__, name, 0);
    // Cuts at the first NUL, dropping the terminator that SetString stores. Data without a NUL is
    // returned whole.
    return data->bytes.substr(0, data->bytes.find('\0'));
}

void RegKey_t::CheckWritable(const std::string& name) const
{
    // Tests the handle's own flag, so a key opened by the reader policy refuses the write before
    // the store is called.
    if (!handle_->IsWritable()) throw RegError_t(__FILE__, __LINE__, name, pal::kRegAccessDenied);
}

void RegKey_t::SetValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size) const
{
    CheckWritable(name);
    Checked(__FILE__, __LINE__, name, [&] { handle_->Store().SetValue(handle_->Id(), name, type, data, size); });
}

void RegKey_t::SetString(const std::string& name, const std::string& text) const
{
    CheckWritable(name);
    // c_str() ends in the NUL that REG_SZ data carries.
    Checked(__FILE__, __LINE__, name, [&] {
        handle_->Store().SetValue(handle_->Id(), name, kRegSz, text.c_str(), text.size() + 1);
    });
}

void RegKey_t::DeleteValue(const std::string& name) const
{
    CheckWritable(name);
    Checked(__FILE__, __LINE__, name, [&] { handle_->Store().DeleteValue(handle_->Id(), name); });
}

void RegKey_t::DeleteSubKeyTree(const std::string& name) const
{
    const std::size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        const std::string parentPath = name.substr(0, slash);
        // A parent path that is empty or does not exist means there is nothing to delete, and the
        // call returns quietly.
        if (parentPath.empty() || IsSubKeyMissing(parentPath)) return;
        // For "A\B\C" this opens "A\B" and deletes C there. The reader policy keeps the walk from
        // creating keys on the way.
        RegKey_t(*this, parentPath, KeyReader_t()).DeleteSubKeyTree(name.substr(slash + 1));
        return;
    }
    glo::Assert(!name.empty(), __FILE__, __LINE__);
    Checked(__FILE__, __LINE__, name, [&] { handle_->Store().DeleteTree(handle_->Id(), name); });
}

void RegKey_t::DeleteSubKeys(std::uint32_t index) const
{
    glo::Assert(index < CountSubKeys(), __FILE__, __LINE__);
    // The index is turned into a name at once, because indexes shift when sub-keys are deleted.
    DeleteSubKeyTree(GetSubKeyName(index));
}

void RegKey_t::DeleteSubKeysNamed(const std::string& name) const
{
    // The count is read again on each pass, and the index stays put after a deletion, since the
    // next sub-key may have moved into that place. Advancing there would skip it.
    for (std::uint32_t index = 0; index < CountSubKeys();) {
        const std::string subKey = GetSubKeyName(index);
        if (subKey == name)
            DeleteSubKeyTree(subKey);
        else
            ++index;
    }
}

RegBatch_t::RegBatch_t(const RegKey_t& key) : store_(key.GetHandle().SharedStore()), name_(key.GetName())
{
    // Opening the transaction is the first write: a damaged or read-only hive fails here.
    Checked(__FILE__, __LINE__, name_, [&] { batch_.emplace(*store_); });
}

void RegBatch_t::Commit()
{
    Checked(__FILE__, __LINE__, name_, [&] { batch_->Commit(); });
}

const RegKey_t& CurrentUserKey()
{
    // Initialisation of a local static is thread-safe. If it throws, the key stays unbuilt and the
    // next call tries again; this holds for the other static keys below too.
    static const RegKey_t key(pal::Hive_t::User, "HKEY_CURRENT_USER");
    return key;
}

const RegKey_t& LocalMachineKey()
{
    static const RegKey_t key(pal::Hive_t::Machine, "HKEY_LOCAL_MACHINE");
    return key;
}

const RegKey_t& MakerUserKey()
{
    // The creator policy adds the missing parts of the path, so the first call may write to the
    // store.
    static const RegKey_t key(CurrentUserKey(), "Software\\Velmor\\", RegKey_t::KeyCreator_t());
    return key;
}

const RegKey_t& MakerMachineKey()
{
    // Opened by the reader policy: a missing key throws win::RegError_t and is not created, and
    // writing values through this key is refused.
    static const RegKey_t key(LocalMachineKey(), "Software\\Velmor\\", RegKey_t::KeyReader_t());
    return key;
}

const RegKey_t& CommonSettingsKey()
{
    static const RegKey_t key(MakerUserKey(), "Common", RegKey_t::KeyCreator_t());
    return key;
}

RegKey_t OpenAppSettingsKey(const std::string& productName)
{
    const RegKey_t product(MakerUserKey(), productName, RegKey_t::KeyCreator_t());
    // The product key need not outlive this call, as the returned key has a handle of its own.
    return RegKey_t(product, "Settings", RegKey_t::KeyCreator_t());
}

const RegKey_t& AppSettingsKey()
{
    static const RegKey_t key = OpenAppSettingsKey(GetAppMetaData().GetProductName());
    return key;
}

bool MakerMachineKeyExists()
{
    try {
        // Called only for its exception. A failure is tested afresh next time, while a success is
        // kept, so later removal of the key goes unnoticed.
        MakerMachineKey();
        return true;
    } catch (const RegError_t&) {
        return false;
    }
}

} // namespace win
