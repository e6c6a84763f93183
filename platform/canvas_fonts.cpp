#include "platform/canvas_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace platform {

FontSpec systemFont() {
    return FontSpec{"System", 16, 700, 0x22};
}
FontSpec ansiFixedFont() {
    return FontSpec{"Courier", 13, 400, 0x31};
}

namespace {

struct FaceFile {
    const char* path;
    int weight;
};

struct Substitute {
    std::string_view face;
    const char* family;
    std::array<FaceFile, 3> files;
};

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Liberation Sans and Mono share their advance widths with the classic sans
// and courier faces; DejaVu Sans is the wide, open humanist sans of its kind;
// the condensed bold DejaVu matches the bold system font's cell and widths.
const std::array<Substitute, 5> kSubstitutes{{
    {"MS Sans Serif",
     "Liberation Sans",
     {{{"LiberationSans-Regular.ttf", 400}, {"LiberationSans-Bold.ttf", 700}, {nullptr, 0}}}},
    {"Verdana",
     "DejaVu Sans",
     {{{"DejaVuSans-ExtraLight.ttf", 200}, {"DejaVuSans.ttf", 400}, {"DejaVuSans-Bold.ttf", 700}}}},
    {"System",
     "DejaVu Sans Condensed",
     {{{"DejaVuSansCondensed.ttf", 400}, {"DejaVuSansCondensed-Bold.ttf", 700}, {nullptr, 0}}}},
    {"Courier",
     "Liberation Mono",
     {{{"LiberationMono-Regular.ttf", 400}, {"LiberationMono-Bold.ttf", 700}, {nullptr, 0}}}},
    {"Courier New",
     "Liberation Mono",
     {{{"LiberationMono-Regular.ttf", 400}, {"LiberationMono-Bold.ttf", 700}, {nullptr, 0}}}},
}};

// Unknown faces, and fonts made without a face name, get the plain sans.
const Substitute& substituteFor(const std::string& face) {
    for (const Substitute& s : kSubstitutes) {
        if (s.face.size() == face.size() &&
            std::equal(face.begin(), face.end(), s.face.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return s;
        }
    }
    return kSubstitutes[0];
}

QString fontFolderOf(const char* file) {
    return QString::fromLatin1(std::string_view(file).starts_with("DejaVu") ? kDejaVu
                                                                            : kLiberation);
}

struct LoadedFace {
    QString path;
    QString family;
    QString styleName;
    int weight = 400;
};

// Each file is registered with the application once; a missing file is
// remembered as missing.
const LoadedFace* loadFace(const FaceFile& file) {
    static auto* loaded = new std::map<std::string, std::optional<LoadedFace>>();
    auto found = loaded->find(file.path);
    if (found != loaded->end()) {
        return found->second ? &*found->second : nullptr;
    }
    std::optional<LoadedFace> face;
    const QString path = fontFolderOf(file.path) + QString::fromLatin1(file.path);
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0) {
        const QRawFont raw(path, 100);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (raw.isValid() && !families.isEmpty()) {
            face = LoadedFace{path, families.front(), raw.styleName(), file.weight};
        }
    }
    auto inserted = loaded->emplace(file.path, std::move(face)).first;
    return inserted->second ? &*inserted->second : nullptr;
}

// A weight of 0 means "don't care", which draws regular.
int effectiveWeight(int weight) {
    return weight <= 0 ? 400 : std::clamp(weight, 1, 1000);
}

const LoadedFace* nearestFace(const Substitute& substitute, int weight) {
    const LoadedFace* best = nullptr;
    for (const FaceFile& file : substitute.files) {
        if (file.path == nullptr) {
            continue;
        }
        const LoadedFace* face = loadFace(file);
        if (face == nullptr) {
            continue;
        }
        if (best == nullptr || std::abs(face->weight - weight) < std::abs(best->weight - weight)) {
            best = face;
        }
    }
    return best;
}

constexpr int kDefaultCellHeight = 16;

// Letter frequencies of English text per thousand characters (space last):
// the classic weighting behind a font's average character width, which the
// layouts of the widgets were made with.
constexpr std::array<int, 27> kLetterWeights{64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                             56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};

int weightedAverageWidth(const QFontMetrics& fm) {
    int sum = 0;
    for (std::size_t i = 0; i < kLetterWeights.size(); ++i) {
        const QChar c = i < 26 ? QChar(static_cast<char16_t>(u'a' + i)) : QChar(u' ');
        sum += kLetterWeights[i] * fm.horizontalAdvance(c);
    }
    return static_cast<int>(std::lround(sum / 1000.0));
}

TextMetrics metricsOf(const QFont& font) {
    const QFontMetrics fm(font);
    TextMetrics m;
    m.tmAscent = fm.ascent();
    m.tmDescent = fm.descent();
    m.tmHeight = m.tmAscent + m.tmDescent;
    m.tmAveCharWidth = weightedAverageWidth(fm);
    m.tmPitchAndFamily = QFontInfo(font).fixedPitch() ? 0 : 1;
    return m;
}

// The pixel size whose character cell comes closest to a positive height
// (the smaller on a tie); a negative height is the pixel size itself.
int fitPixelSize(QFont font, int height, double cellPerPixel) {
    if (height < 0) {
        return std::max(1, -height);
    }
    const int cell = height == 0 ? kDefaultCellHeight : height;
    const int estimate = std::max(1, static_cast<int>(std::lround(cell / cellPerPixel)));
    int best = estimate;
    int bestError = -1;
    for (int px = std::max(1, estimate - 2); px <= estimate + 2; ++px) {
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        const int error = std::abs(fm.ascent() + fm.descent() - cell);
        if (bestError < 0 || error < bestError) {
            best = px;
            bestError = error;
        }
    }
    return best;
}

ResolvedFont resolveUncached(const FontSpec& logical) {
    const Substitute& substitute = substituteFor(logical.face);
    const int weight = effectiveWeight(logical.weight);
    ResolvedFont resolved;
    double cellPerPixel = 1.0;
    if (const LoadedFace* face = nearestFace(substitute, weight)) {
        const QRawFont raw(face->path, 100);
        cellPerPixel = (raw.ascent() + raw.descent()) / 100.0;
        resolved.family = face->family;
        resolved.styleName = face->styleName;
        resolved.fromInstalledFile = true;
    } else {
        // The font package is missing: ask Qt for the family by name and let
        // it fall back on something of the same kind.
        resolved.family = QString::fromLatin1(substitute.family);
        QFont probe(resolved.family);
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        cellPerPixel = (fm.ascent() + fm.descent()) / 100.0;
    }
    resolved.pixelSize = 1;
    QFont font = resolved.toQFont();
    if (!resolved.fromInstalledFile) {
        font.setWeight(static_cast<QFont::Weight>(weight));
    }
    resolved.pixelSize = fitPixelSize(font, logical.height, cellPerPixel > 0 ? cellPerPixel : 1.0);
    font.setPixelSize(resolved.pixelSize);
    resolved.metrics = metricsOf(font);
    return resolved;
}

}  // namespace

QFont ResolvedFont::toQFont() const {
    QFont font(family);
    if (!styleName.isEmpty()) {
        font.setStyleName(styleName);
    }
    font.setPixelSize(pixelSize);
    font.setKerning(false);  // advances add up as the cell widths the layout assumes
    return font;
}

QString substituteFamily(const std::string& face) {
    return QString::fromLatin1(substituteFor(face).family);
}

const ResolvedFont& resolveFont(const FontSpec& logical) {
    using Key = std::tuple<QString, int, int>;
    // Never destroyed: fonts may be resolved until the very end of the program.
    static auto* cache = new std::map<Key, ResolvedFont>();
    const Key key{substituteFamily(logical.face), logical.height, effectiveWeight(logical.weight)};
    auto found = cache->find(key);
    if (found == cache->end()) {
        found = cache->emplace(key, resolveUncached(logical)).first;
    }
    return found->second;
}

}  // namespace platform
