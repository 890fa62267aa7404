#include "gpx/GPX_TrackRuns.h"

#include "gpx/GPX_Time.h"
#include "pal/PAL_HugePages.h"

#include <xercesc/util/BinFileInputStream.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace gpx::detail {

namespace {

const char kRunsGpx10[] = "http://www.topografix.com/GPX/1/0";
const char kRunsGpx11[] = "http://www.topografix.com/GPX/1/1";

// Read from the inner stream at a time.
constexpr std::size_t kRunsBlock = 64 * 1024;
// Markup not complete within this many bytes is passed on as it stands, and so is the rest.
constexpr std::size_t kRunsLookahead = std::size_t(1) << 20;
// The shortest plain point with an elevation and a time is about this long.
constexpr XMLFilePos kRunsBytesPerPoint = 64;
// A point longer than this goes to the parser.
constexpr std::size_t kRunsPointLength = 4096;

bool RunsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool RunsDigit(char c) { return c >= '0' && c <= '9'; }

// An xs:decimal in its plainest form: a sign, digits, a point and digits (the last two
// optional), without white space, of at most maxDigits digits.
bool RunsDecimal(const char* b, const char* e, std::size_t maxDigits)
{
    if (b < e && (*b == '+' || *b == '-')) ++b;
    const char* start = b;
    while (b < e && RunsDigit(*b)) ++b;
    if (b == start) return false;
    std::size_t digits = static_cast<std::size_t>(b - start);
    if (b < e && *b == '.') {
        const char* fraction = ++b;
        while (b < e && RunsDigit(*b)) ++b;
        if (b == fraction) return false;
        digits += static_cast<std::size_t>(b - fraction);
    }
    return b == e && digits <= maxDigits;
}

int RunsNumber(const char* p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (!RunsDigit(p[i])) return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// An xs:dateTime in the form track logs write: YYYY-MM-DDThh:mm:ss, up to nine digits of a
// fraction, then Z, an offset (with or without its colon) or nothing; a real day of the years 2 to 9998 (a time whose zone
// moves it past the years the schema allows is never taken).
bool RunsDateTime(const char* b, const char* e)
{
    if (e - b < 19 || b[4] != '-' || b[7] != '-' || b[10] != 'T' || b[13] != ':' || b[16] != ':') return false;
    const int year = RunsNumber(b, 4), month = RunsNumber(b + 5, 2), day = RunsNumber(b + 8, 2);
    const int hour = RunsNumber(b + 11, 2), minute = RunsNumber(b + 14, 2), second = RunsNumber(b + 17, 2);
    if (year < 2 || year > 9998 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    const char* p = b + 19;
    if (p < e && *p == '.') {
        const char* fraction = ++p;
        while (p < e && RunsDigit(*p)) ++p;
        if (p == fraction || p - fraction > 9) return false;
    }
    if (p == e) return true;
    if (*p == 'Z') return p + 1 == e;
    // The offset with its colon or without it ("+01:00", "+0100").
    if ((*p != '+' && *p != '-') || !((e - p == 6 && p[3] == ':') || e - p == 5)) return false;
    const int zoneHour = RunsNumber(p + 1, 2), zoneMinute = RunsNumber(p + (e - p == 6 ? 4 : 3), 2);
    return zoneHour >= 0 && zoneMinute >= 0 && zoneMinute <= 59 && (zoneHour < 14 || (zoneHour == 14 && zoneMinute == 0));
}

bool RunsStartsWith(const char* b, const char* e, const char* text)
{
    const std::size_t length = std::strlen(text);
    return static_cast<std::size_t>(e - b) >= length && std::memcmp(b, text, length) == 0;
}

// The first occurrence of text in [b, e), or null.
const char* RunsFind(const char* b, const char* e, const char* text)
{
    const std::size_t length = std::strlen(text);
    const char* found = std::search(b, e, text, text + length);
    return found == e ? nullptr : found;
}

// A time converted as the parser's values are (see ImportedTrackPointFromParts); scratch keeps
// its storage from value to value.
Moment_t RunsTime(const char* b, const char* e, std::wstring& scratch)
{
    scratch.assign(b, e);
    gpx::DateTime_t value;
    value.SetFromText(scratch);
    return value.Get();
}

// A decimal in its plainest form (see RunsDecimal) as xml::decimalConverter_t reads it: without a
// plus sign, by std::from_chars.
double RunsDouble(const char* b, const char* e)
{
    if (*b == '+') ++b;
    double value = 0;
    std::from_chars(b, e, value);
    return value;
}

class TrackRunStream_t : public xercesc::BinInputStream {
public:
    TrackRunStream_t(xercesc::BinInputStream* inner, TrackRuns_t& runs) : inner_(inner), runs_(runs)
    {
        if (const auto* file = dynamic_cast<const xercesc::BinFileInputStream*>(inner)) size_ = file->getSize();
    }

    XMLFilePos curPos() const override { return position_; }
    const XMLCh* getContentType() const override { return inner_->getContentType(); }
    const XMLCh* getEncoding() const override { return inner_->getEncoding(); }

    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
    {
        while (next_ == out_.size()) {
            out_.clear();
            next_ = 0;
            if (!Advance()) return 0;
        }
        const std::size_t count = std::min<std::size_t>(maxToRead, out_.size() - next_);
        std::memcpy(toFill, out_.data() + next_, count);
        next_ += count;
        position_ += count;
        return count;
    }

private:
    // What a piece of markup at the scan position comes to.
    enum class Markup_t { kMore, kCopy, kDrop, kPassThrough };

    // An open element: its kind on the way to a track segment.
    enum class Kind_t { kOther, kRoot, kTrack, kSegment };
    struct Open_t {
        std::string qname;
        std::size_t declarations;  // in declarations_ before this element's own
        Kind_t kind;
    };

    // Reads more and decides what it can; false once nothing is left to hand on.
    bool Advance()
    {
        if (!end_) ReadBlock();
        if (passThrough_) {
            if (scan_ == in_.size()) return !end_;
            out_.append(in_, scan_, std::string::npos);
            in_.clear();
            scan_ = 0;
            return true;
        }
        Decide();
        in_.erase(0, scan_);
        scan_ = 0;
        if (!out_.empty()) return true;
        if (!end_) {
            if (in_.size() > kRunsLookahead) passThrough_ = true;
            return true;
        }
        // Input ended inside markup: the parser says what is wrong with it.
        if (in_.empty()) return false;
        out_.swap(in_);
        return true;
    }

    void ReadBlock()
    {
        const std::size_t size = in_.size();
        in_.resize(size + kRunsBlock);
        const XMLSize_t count = inner_->readBytes(reinterpret_cast<XMLByte*>(&in_[size]), kRunsBlock);
        in_.resize(size + count);
        read_ += count;
        if (count == 0) end_ = true;
    }

    void Decide()
    {
        while (scan_ < in_.size() && !passThrough_) {
            const char* b = in_.data() + scan_;
            const char* e = in_.data() + in_.size();
            if (!started_ && !Start(b, e)) return;
            if (*b != '<') {
                const char* stop = static_cast<const char*>(std::memchr(b, '<', static_cast<std::size_t>(e - b)));
                if (!stop) stop = e;
                if (runOpen_) {
                    for (const char* p = b; p < stop && runOpen_; ++p) runOpen_ = RunsSpace(*p);
                    // White space between the points of a run goes with them: the parser would
                    // otherwise get the lines of a million points as one text.
                    if (runOpen_) {
                        scan_ += static_cast<std::size_t>(stop - b);
                        continue;
                    }
                }
                out_.append(b, stop);
                scan_ += static_cast<std::size_t>(stop - b);
                continue;
            }
            const char* end = nullptr;
            switch (Markup(b, e, end)) {
            case Markup_t::kMore: return;
            case Markup_t::kCopy: out_.append(b, end); break;
            case Markup_t::kDrop: break;
            case Markup_t::kPassThrough: passThrough_ = true; return;
            }
            scan_ += static_cast<std::size_t>(end - b);
        }
        if (passThrough_) {
            out_.append(in_, scan_, std::string::npos);
            scan_ = in_.size();
        }
    }

    // The document's first bytes: only UTF-8 (or ASCII) documents are filtered. False when more
    // bytes are needed.
    bool Start(const char*& b, const char* e)
    {
        if (e - b < 4 && !end_) return false;
        started_ = true;
        const auto* u = reinterpret_cast<const unsigned char*>(b);
        if (e - b >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            out_.append(b, 3);
            scan_ += 3;
            b += 3;
            u += 3;
        }
        if (b == e || *b != '<' || (e - b >= 2 && b[1] == 0)) passThrough_ = true;
        atDeclaration_ = true;
        return !passThrough_;
    }

    Markup_t Markup(const char* b, const char* e, const char*& end)
    {
        if (e - b < 9 && !end_) return Markup_t::kMore;
        if (e - b < 2) return Markup_t::kPassThrough;
        const bool declarationPlace = std::exchange(atDeclaration_, false);
        if (b[1] == '!') {
            const char* close = nullptr;
            if (RunsStartsWith(b, e, "<!--")) {
                close = RunsFind(b + 4, e, "-->");
                if (close) end = close + 3;
            } else if (RunsStartsWith(b, e, "<![CDATA[")) {
                close = RunsFind(b + 9, e, "]]>");
                if (close) end = close + 3;
            } else {
                return Markup_t::kPassThrough;  // a document type
            }
            if (!close) return More(declarationPlace);
            runOpen_ = false;
            return Markup_t::kCopy;
        }
        if (b[1] == '?') {
            const char* close = RunsFind(b + 2, e, "?>");
            if (!close) return More(declarationPlace);
            end = close + 2;
            runOpen_ = false;
            if (declarationPlace && RunsStartsWith(b, e, "<?xml") && RunsSpace(b[5]) && !Declaration(b + 5, close))
                return Markup_t::kPassThrough;
            return Markup_t::kCopy;
        }
        if (runOpen_ && RunsStartsWith(b, e, "<trkpt")) {
            const Markup_t point = Point(b, e, end);
            if (point != Markup_t::kPassThrough) return point;
        }
        const char* close = TagEnd(b + 1, e);
        if (!close) return More(declarationPlace);
        end = close + 1;
        if (b[1] == '/') return EndTag(b + 2, close) ? Markup_t::kCopy : Markup_t::kPassThrough;
        runOpen_ = false;
        return StartTag(b + 1, close) ? Markup_t::kCopy : Markup_t::kPassThrough;
    }

    Markup_t More(bool declarationPlace)
    {
        atDeclaration_ = declarationPlace;
        return end_ ? Markup_t::kPassThrough : Markup_t::kMore;
    }

    // The '>' that ends a tag begun before b, outside quoted values; null when it is not there yet.
    static const char* TagEnd(const char* b, const char* e)
    {
        for (const char* p = b; p < e; ++p) {
            if (*p == '>') return p;
            if (*p == '"' || *p == '\'') {
                const char* quote = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<std::size_t>(e - p - 1)));
                if (!quote) return nullptr;
                p = quote;
            }
        }
        return nullptr;
    }

    // The XML declaration's pseudo-attributes: version 1.0 and UTF-8 (or none) only.
    bool Declaration(const char* b, const char* e)
    {
        const std::string text(b, e);
        const auto value = [&](const char* name) -> std::pair<bool, std::string> {
            const std::size_t at = text.find(name);
            if (at == std::string::npos) return {false, std::string()};
            std::size_t p = text.find_first_of("\"'", at);
            if (p == std::string::npos) return {true, std::string("?")};
            const std::size_t close = text.find(text[p], p + 1);
            if (close == std::string::npos) return {true, std::string("?")};
            return {true, text.substr(p + 1, close - p - 1)};
        };
        const auto version = value("version");
        if (!version.first || version.second != "1.0") return false;
        const auto encoding = value("encoding");
        if (!encoding.first) return true;
        std::string name = encoding.second;
        for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return name == "UTF-8";
    }

    // The namespace a prefix stands for where the scan is ("" for none).
    const std::string& Namespace(const std::string& prefix) const
    {
        static const std::string kNone;
        for (auto p = declarations_.rbegin(); p != declarations_.rend(); ++p)
            if (p->first == prefix) return p->second;
        return kNone;
    }

    // A start tag from its name to before its '>': its namespace declarations and its kind.
    bool StartTag(const char* b, const char* e)
    {
        bool empty = false;
        if (e > b && e[-1] == '/') {
            empty = true;
            --e;
        }
        const char* p = b;
        while (p < e && !RunsSpace(*p)) ++p;
        Open_t open{std::string(b, p), declarations_.size(), Kind_t::kOther};
        if (open.qname.empty()) return false;
        // Attributes: name, '=', a quoted value.
        while (true) {
            while (p < e && RunsSpace(*p)) ++p;
            if (p == e) break;
            const char* name = p;
            while (p < e && *p != '=' && !RunsSpace(*p)) ++p;
            const std::string attribute(name, p);
            while (p < e && RunsSpace(*p)) ++p;
            if (p == e || *p != '=') return false;
            ++p;
            while (p < e && RunsSpace(*p)) ++p;
            if (p == e || (*p != '"' && *p != '\'')) return false;
            const char* close = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<std::size_t>(e - p - 1)));
            if (!close) return false;
            const std::string value(p + 1, close);
            p = close + 1;
            if (attribute == "xmlns" || attribute.rfind("xmlns:", 0) == 0) {
                if (value.find('&') != std::string::npos) return false;
                declarations_.emplace_back(attribute.size() > 5 ? attribute.substr(6) : std::string(), value);
            }
        }
        const std::size_t colon = open.qname.find(':');
        const std::string prefix = colon == std::string::npos ? std::string() : open.qname.substr(0, colon);
        const std::string local = colon == std::string::npos ? open.qname : open.qname.substr(colon + 1);
        const std::string& uri = Namespace(prefix);
        const Kind_t parent = open_.empty() ? Kind_t::kOther : open_.back().kind;
        if (open_.empty()) {
            if (local == "gpx" && (uri == kRunsGpx10 || uri == kRunsGpx11)) {
                open.kind = Kind_t::kRoot;
                root_ = uri;
            }
        } else if (uri == root_ && !root_.empty()) {
            if (parent == Kind_t::kRoot && open_.size() == 1 && local == "trk") open.kind = Kind_t::kTrack;
            if (parent == Kind_t::kTrack && open_.size() == 2 && local == "trkseg") open.kind = Kind_t::kSegment;
        }
        if (open.kind == Kind_t::kSegment) {
            runs_.segments.emplace_back();
            runOpen_ = !empty;
            pointsDefault_ = Namespace(std::string()) == root_;
        }
        if (empty) {
            declarations_.resize(open.declarations);
        } else {
            open_.push_back(std::move(open));
        }
        return true;
    }

    bool EndTag(const char* b, const char* e)
    {
        while (e > b && RunsSpace(e[-1])) --e;
        if (open_.empty() || open_.back().qname.compare(0, std::string::npos, b, static_cast<std::size_t>(e - b)) != 0)
            return false;
        if (open_.back().kind == Kind_t::kSegment) {
            std::vector<ImportedTrackPoint_t>& segment = runs_.segments.back();
            if (segment.capacity() / 2 > segment.size()) segment.shrink_to_fit();
        }
        declarations_.resize(open_.back().declarations);
        open_.pop_back();
        runOpen_ = false;
        return true;
    }

    // A plain track point at b, opening a segment's run: taken (kDrop, end after it), passed on
    // (kPassThrough: the caller goes on as for any start tag), or kMore.
    Markup_t Point(const char* b, const char* e, const char*& end)
    {
        if (!pointsDefault_) return Markup_t::kPassThrough;
        const char* limit = e;
        if (static_cast<std::size_t>(e - b) > kRunsPointLength) limit = b + kRunsPointLength;
        const bool complete = end_ || limit != e;
        const char* p = b + 6;
        const char* values[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // lat, lon
        bool empty = false;
        if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
        if (!RunsSpace(*p) && *p != '>' && *p != '/') return Markup_t::kPassThrough;
        // Attributes.
        while (true) {
            while (p < limit && RunsSpace(*p)) ++p;
            if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
                if (p[1] != '>') return Markup_t::kPassThrough;
                p += 2;
                empty = true;
                break;
            }
            int which = -1;
            if (RunsStartsWith(p, limit, "lat")) which = 0;
            else if (RunsStartsWith(p, limit, "lon")) which = 1;
            if (which < 0 || values[which][0]) return Markup_t::kPassThrough;
            p += 3;
            while (p < limit && RunsSpace(*p)) ++p;
            if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (*p != '=') return Markup_t::kPassThrough;
            ++p;
            while (p < limit && RunsSpace(*p)) ++p;
            if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (*p != '"' && *p != '\'') return Markup_t::kPassThrough;
            const char* close = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<std::size_t>(limit - p - 1)));
            if (!close) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            // At most 15 digits: a double then compares with the range's ends as the decimal does.
            if (!RunsDecimal(p + 1, close, 15)) return Markup_t::kPassThrough;
            values[which][0] = p + 1;
            values[which][1] = close;
            p = close + 1;
            if (p < limit && !RunsSpace(*p) && *p != '>' && *p != '/') return Markup_t::kPassThrough;
        }
        if (!values[0][0] || !values[1][0]) return Markup_t::kPassThrough;
        // Children: ele, then time, each at most once, with white space between.
        const char* children[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // ele, time
        while (!empty) {
            while (p < limit && RunsSpace(*p)) ++p;
            if (limit - p < 8) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (*p != '<') return Markup_t::kPassThrough;
            if (p[1] == '/') {
                if (!RunsStartsWith(p, limit, "</trkpt")) return Markup_t::kPassThrough;
                p += 7;
                while (p < limit && RunsSpace(*p)) ++p;
                if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
                if (*p != '>') return Markup_t::kPassThrough;
                ++p;
                break;
            }
            int which = -1;
            if (RunsStartsWith(p, limit, "<ele")) which = 0;
            else if (RunsStartsWith(p, limit, "<time")) which = 1;
            if (which < 0 || children[which][0] || (which == 0 && children[1][0])) return Markup_t::kPassThrough;
            const char* name = which == 0 ? "ele" : "time";
            p += 1 + std::strlen(name);
            while (p < limit && RunsSpace(*p)) ++p;
            if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (*p != '>') return Markup_t::kPassThrough;
            const char* text = ++p;
            const char* stop = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(limit - p)));
            if (!stop) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            const bool plain = which == 0 ? RunsDecimal(text, stop, 40) : RunsDateTime(text, stop);
            if (!plain) return Markup_t::kPassThrough;
            children[which][0] = text;
            children[which][1] = stop;
            p = stop;
            if (limit - p < 3 + static_cast<std::ptrdiff_t>(std::strlen(name)))
                return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (p[1] != '/' || std::memcmp(p + 2, name, std::strlen(name)) != 0) return Markup_t::kPassThrough;
            p += 2 + std::strlen(name);
            while (p < limit && RunsSpace(*p)) ++p;
            if (p == limit) return complete ? Markup_t::kPassThrough : Markup_t::kMore;
            if (*p != '>') return Markup_t::kPassThrough;
            ++p;
        }
        ImportedTrackPoint_t point;
        try {
            point.lat = RunsDouble(values[0][0], values[0][1]);
            point.lon = RunsDouble(values[1][0], values[1][1]);
            if (children[0][0]) point.ele = RunsDouble(children[0][0], children[0][1]);
            if (children[1][0]) point.time = RunsTime(children[1][0], children[1][1], scratch_);
        } catch (const glo::InvalidInput_t&) {
            return Markup_t::kPassThrough;
        }
        // The schemas' ranges: GPX 1.1 leaves out a longitude of 180, GPX 1.0 does not.
        const bool gpx11 = root_ == kRunsGpx11;
        if (!(point.lat >= -90.0 && point.lat <= 90.0 && point.lon >= -180.0 &&
              (gpx11 ? point.lon < 180.0 : point.lon <= 180.0)))
            return Markup_t::kPassThrough;
        std::vector<ImportedTrackPoint_t>& segment = runs_.segments.back();
        if (segment.empty()) Reserve(segment);
        segment.push_back(point);
        ++runs_.points;
        end = p;
        return Markup_t::kDrop;
    }

    // A file's run holds most of what is left of it: room for the points that can stand there
    // is taken at once (only the part used is ever touched), so that the list is never copied as
    // it grows. A segment that ends far short of it gives the rest back (see EndTag).
    void Reserve(std::vector<ImportedTrackPoint_t>& segment) const
    {
        if (size_ <= read_) return;
        segment.reserve(static_cast<std::size_t>((size_ - read_) / kRunsBytesPerPoint));
        pal::AskForHugePages(segment.data(), segment.capacity() * sizeof(ImportedTrackPoint_t));
    }

    std::unique_ptr<xercesc::BinInputStream> inner_;
    TrackRuns_t& runs_;
    XMLFilePos size_ = 0;  // of a file, 0 when not known
    XMLFilePos read_ = 0;  // from the inner stream so far
    std::string in_;       // read and not yet decided, from scan_
    std::size_t scan_ = 0;
    std::string out_;      // to hand on, from next_
    std::size_t next_ = 0;
    XMLFilePos position_ = 0;
    bool end_ = false;
    bool started_ = false;
    bool atDeclaration_ = false;
    bool passThrough_ = false;  // everything from here on as it stands
    bool runOpen_ = false;      // in a segment whose children so far were all taken
    bool pointsDefault_ = false;  // the segment's unprefixed children lie in its namespace
    std::string root_;          // the root's GPX namespace, once known
    std::vector<Open_t> open_;
    std::vector<std::pair<std::string, std::string>> declarations_;  // prefix, namespace
    std::wstring scratch_;
};

} // namespace

TrackRunInputSource_t::TrackRunInputSource_t(const xercesc::InputSource& inner, TrackRuns_t& runs)
    : inner_(inner), runs_(runs)
{
    setSystemId(inner.getSystemId());
    setPublicId(inner.getPublicId());
    if (inner.getEncoding()) setEncoding(inner.getEncoding());
    setIssueFatalErrorIfNotFound(inner.getIssueFatalErrorIfNotFound());
}

xercesc::BinInputStream* TrackRunInputSource_t::makeStream() const
{
    xercesc::BinInputStream* inner = inner_.makeStream();
    if (!inner) return nullptr;
    return new TrackRunStream_t(inner, runs_);
}

bool MergeTrackRuns(TrackRuns_t& runs, std::vector<std::vector<ImportedTrackPoint_t>>& segments)
{
    if (runs.segments.size() > segments.size()) return false;
    for (std::size_t i = 0; i < runs.segments.size(); ++i) {
        std::vector<ImportedTrackPoint_t>& taken = runs.segments[i];
        if (taken.empty()) continue;
        taken.insert(taken.end(), segments[i].begin(), segments[i].end());
        segments[i].swap(taken);
        std::vector<ImportedTrackPoint_t>().swap(taken);
    }
    return true;
}

} // namespace gpx::detail
