#include "tdb/TDB_Registry.h"

#include "tdb/TDB_Exception.h"
#include "win/WIN_RegValue.h"

#include <cmath>
#include <cstring>

namespace tdb {

namespace {

using Reader = win::RegKey_t::KeyReader_t;
using Creator = win::RegKey_t::KeyCreator_t;

constexpr const char* kCenterValue = "MRUCenter";
constexpr const char* kScaleValue = "MRUScale";
constexpr const char* kRestrictionValue = "RestrictionMessage";

glo::Optional_t<win::RegKey_t> OpenIfPresent(const glo::Optional_t<win::RegKey_t>& parent, const char* name)
{
    if (!parent.IsSet() || !parent.Get().HasSubKey(name)) return {};
    return win::RegKey_t(parent.Get(), name, Reader());
}

// A value of exactly T's registry type and size; absent when missing, win::RegError_t otherwise.
template <class T>
glo::Optional_t<T> ReadTyped(const win::RegKey_t& key, const std::string& name)
{
    const auto data = key.TryQueryValue(name);
    if (!data) return {};
    return win::detail::DecodeValue<T>(name, *data);
}

glo::Optional_t<std::string> ReadText(const win::RegKey_t& key, const std::string& name)
{
    return ReadTyped<std::string>(key, name);
}

std::vector<std::string> ReadPictureList(const win::RegKey_t& logos, const char* name)
{
    std::vector<std::string> pictures;
    if (!logos.HasSubKey(name)) return pictures;
    const win::RegKey_t list(logos, name, Reader());
    const std::uint32_t count = list.GetValueCount();
    for (std::uint32_t i = 0; i < count; ++i) pictures.push_back(list.QueryString(list.GetValueName(i)));
    return pictures;
}

void PutDouble(double value, std::uint8_t* out) { win::RegCodec_t<double>::Encode(value, out); }
double GetDouble(const std::uint8_t* in) { return win::RegCodec_t<double>::Decode(in); }

// A stored angle, rounded half away from zero; a value no 32-bit angle can hold is out of range.
std::int32_t StoredAngle(double value)
{
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0)
        throw glo::OutOfRange_t(__FILE__, __LINE__, "the remembered map centre is out of range");
    return static_cast<std::int32_t>(rounded);
}

} // namespace

ProductRegistryEntry_t ProductRegistryEntry_t::Read(const win::RegKey_t& productKey)
{
    ProductRegistryEntry_t entry;
    const auto tdb = ReadText(productKey, "TDB");
    const auto bmap = ReadText(productKey, "Bmap");
    const auto loc = ReadText(productKey, "Loc");
    entry.notice = ReadText(productKey, "Notice");
    entry.partialInstall = ReadTyped<bool>(productKey, "Partial Install");
    if (productKey.HasSubKey("Logos")) {
        const win::RegKey_t logos(productKey, "Logos", Reader());
        entry.startupPictures = ReadPictureList(logos, "Startup");
        entry.aboutPictures = ReadPictureList(logos, "About");
    }
    if (!tdb.IsSet() || !bmap.IsSet() || !loc.IsSet()) throw BadProductInstallation_t(__FILE__, __LINE__);
    entry.tdb = tdb.Get();
    entry.bmap = bmap.Get();
    entry.loc = loc.Get();
    return entry;
}

Registry_t& Registry_t::Instance()
{
    static Registry_t registry(win::MakerMachineKeyExists() ? glo::Optional_t<win::RegKey_t>(win::MakerMachineKey())
                                                            : glo::Optional_t<win::RegKey_t>(),
                               glo::Optional_t<win::RegKey_t>(win::MakerUserKey()), win::AppSettingsKey());
    return registry;
}

Registry_t::Registry_t(const glo::Optional_t<win::RegKey_t>& makerMachineKey, const win::RegKey_t& appSettingsKey)
    : dovenhall_(OpenIfPresent(makerMachineKey, "Dovenhall")),
      products_(OpenIfPresent(dovenhall_, "Products")),
      installDir_(products_.IsSet() ? ReadText(products_.Get(), "InstallDir") : glo::Optional_t<std::string>()),
      families_(OpenIfPresent(dovenhall_, "Families")),
      familiesNT_(OpenIfPresent(dovenhall_, "FamiliesNT")),
      userProducts_(appSettingsKey, "Products", Creator())
{
}

Registry_t::Registry_t(const glo::Optional_t<win::RegKey_t>& makerMachineKey,
                       const glo::Optional_t<win::RegKey_t>& makerUserKey, const win::RegKey_t& appSettingsKey)
    : Registry_t(makerMachineKey, appSettingsKey)
{
    const glo::Optional_t<win::RegKey_t> dovenhall = OpenIfPresent(makerUserKey, "Dovenhall");
    userInstalled_ = OpenIfPresent(dovenhall, "Products");
    userFamilies_ = OpenIfPresent(dovenhall, "Families");
}

std::vector<ProductRegistryEntry_t> Registry_t::ReadProductEntries() const
{
    std::vector<ProductRegistryEntry_t> entries;
    for (const glo::Optional_t<win::RegKey_t>* products : {&products_, &userInstalled_}) {
        if (!products->IsSet()) continue;
        const std::uint32_t count = products->Get().CountSubKeys();
        for (std::uint32_t i = 0; i < count; ++i)
            entries.push_back(ProductRegistryEntry_t::Read(win::RegKey_t::OpenSubKeyAtReadOnly(products->Get(), i)));
    }
    return entries;
}

const std::string& Registry_t::GetInstallDir() const
{
    glo::Assert(installDir_.IsSet(), __FILE__, __LINE__);
    return installDir_.Get();
}

Registry_t::FamilyFileTable_t Registry_t::ReadProductFiles()
{
    std::lock_guard<std::mutex> lock(familyMutex_);
    if (!familyFiles_.empty()) return familyFiles_;
    if (families_.IsSet()) ReadFamilies(families_.Get(), true, __LINE__, __LINE__);
    if (familiesNT_.IsSet()) ReadFamilies(familiesNT_.Get(), false, __LINE__, __LINE__);
    if (userFamilies_.IsSet()) {
        const FamilyFileTable_t machine = familyFiles_;
        ReadFamilies(userFamilies_.Get(), false, __LINE__, __LINE__);
        for (const auto& [number, files] : machine) familyFiles_[number] = files;
    }
    return familyFiles_;
}

void Registry_t::ReadFamilies(const win::RegKey_t& families, bool skipOld, unsigned idLine, unsigned idxLine)
{
    const std::uint32_t count = families.CountSubKeys();
    for (std::uint32_t i = 0; i < count; ++i) {
        const win::RegKey_t family = win::RegKey_t::OpenSubKeyAtReadOnly(families, i);
        const std::string& name = family.GetName();
        if (skipOld && name == kSkippedFamily) continue;
        const auto id = ReadTyped<std::uint16_t>(family, "ID");
        if (!id.IsSet()) throw BadProductInstallation_t(__FILE__, idLine, name);
        FamilyFiles_t files;
        files.family = id.Get();
        if (family.HasValue("MDR")) {
            files.mdr = ReadText(family, "MDR");
            files.idx = ReadText(family, "IDX");
            if (!files.idx.IsSet()) throw BadProductInstallation_t(__FILE__, idxLine, name);
        }
        files.trf = ReadText(family, "TRF");
        familyFiles_[files.family] = files;
    }
}

glo::Optional_t<win::RegKey_t> Registry_t::OpenUserProduct(std::uint32_t code) const
{
    const std::string name = std::to_string(code);
    if (!userProducts_.HasSubKey(name)) return {};
    return win::RegKey_t(userProducts_, name, Reader());
}

win::RegKey_t Registry_t::CreateUserProduct(std::uint32_t code) const
{
    return win::RegKey_t(userProducts_, std::to_string(code), Creator());
}

glo::Optional_t<Registry_t::ProductViewData_t> Registry_t::ReadProductViewData(std::uint32_t code) const
{
    const auto key = OpenUserProduct(code);
    if (!key.IsSet() || !key.Get().HasValue(kCenterValue) || !key.Get().HasValue(kScaleValue)) return {};
    std::uint8_t center[16];
    std::uint8_t scale[8];
    key.Get().QueryValue(kCenterValue, win::kRegBinary, center, sizeof center);
    key.Get().QueryValue(kScaleValue, win::kRegBinary, scale, sizeof scale);
    const std::int32_t longitude = StoredAngle(GetDouble(center));
    const std::int32_t latitude = StoredAngle(GetDouble(center + 8));
    ProductViewData_t view;
    view.center = geo::Position_t(latitude, longitude);
    view.scale = GetDouble(scale);
    return view;
}

void Registry_t::WriteProductViewData(std::uint32_t code, const ProductViewData_t& view) const
{
    const win::RegKey_t key = CreateUserProduct(code);
    std::uint8_t center[16];
    std::uint8_t scale[8];
    PutDouble(view.center.GetLongitude(), center);
    PutDouble(view.center.GetLatitude(), center + 8);
    PutDouble(view.scale, scale);
    key.SetValue(kCenterValue, win::kRegBinary, center, sizeof center);
    key.SetValue(kScaleValue, win::kRegBinary, scale, sizeof scale);
}

bool Registry_t::GetShowRestrictionMessage(std::uint32_t code) const
{
    const auto key = OpenUserProduct(code);
    if (!key.IsSet()) return true;
    const auto show = ReadTyped<bool>(key.Get(), kRestrictionValue);
    return !show.IsSet() || show.Get();
}

void Registry_t::SetShowRestrictionMessage(std::uint32_t code, bool show) const
{
    win::detail::WriteValue(CreateUserProduct(code), kRestrictionValue, show);
}

} // namespace tdb
