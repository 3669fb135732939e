/*
 * Supplies the icons for the program's commands, from the desktop theme where it has a matching
 * name and otherwise from the SVG drawings compiled into the program. A bundled icon is a QIcon
 * around an engine that holds just a resource path. On each paint it takes the colours from the
 * current palette, writes them into the SVG text and renders that, unless the pixmap cache already
 * has the result. The SVG sources are read once and kept in a static hash without a lock, so all
 * of this belongs on the GUI thread.
 */
#include "app/icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cstddef>

// The drawings live in a static library: without this reference the linker
// would drop the compiled resource file and every icon would come out empty.
static void initIconResources() {
    // Q_INIT_RESOURCE does not work inside a namespace, which is why this function stands outside
    // kx.
    Q_INIT_RESOURCE(icons);
}

namespace kx {
namespace {

struct IconInfo {
    CommandIcon which;
    const char* file;      // under :/icons/, without ".svg"
    const char* themeName; // freedesktop name, or nullptr for our own commands
};

// The position of an entry is its enum value, as infoFor indexes the table directly. A new command
// needs its entry at the same place as in CommandIcon, and a larger array size.
constexpr std::array<IconInfo, 32> kIcons = {{
    {CommandIcon::NewFile, "document-new", "document-new"},
    {CommandIcon::OpenFile, "document-open", "document-open"},
    {CommandIcon::SaveFile, "document-save", "document-save"},
    {CommandIcon::Print, "document-print", "document-print"},
    {CommandIcon::Font, "preferences-desktop-font", "preferences-desktop-font"},
    {CommandIcon::Language, "preferences-desktop-locale", "preferences-desktop-locale"},
    {CommandIcon::Undo, "edit-undo", "edit-undo"},
    {CommandIcon::Find, "edit-find", "edit-find"},
    {CommandIcon::Replace, "edit-find-replace", "edit-find-replace"},
    {CommandIcon::Help, "help-contents", "help-contents"},
    {CommandIcon::Assemble, "kx-assemble", nullptr},
    {CommandIcon::DisassembleListing, "kx-disassemble-listing", nullptr},
    {CommandIcon::DisassembleIntoEditor, "kx-disassemble-editor", nullptr},
    {CommandIcon::Renumber, "kx-renumber", nullptr},
    {CommandIcon::Macros, "kx-macros", nullptr},
    {CommandIcon::SendFile, "kx-send-file", nullptr},
    {CommandIcon::ReceiveFile, "kx-receive-file", nullptr},
    {CommandIcon::SendWindow, "kx-send-window", nullptr},
    {CommandIcon::ReceiveWindow, "kx-receive-window", nullptr},
    {CommandIcon::SerialSettings, "kx-serial-settings", nullptr},
    {CommandIcon::TransferTest, "kx-transfer-test", nullptr},
    {CommandIcon::ConvertNumbers, "kx-convert-numbers", nullptr},
    {CommandIcon::ConvertBcd, "kx-convert-bcd", nullptr},
    {CommandIcon::ConvertAscii, "kx-convert-ascii", nullptr},
    {CommandIcon::Run, "media-playback-start", "media-playback-start"},
    {CommandIcon::Pause, "media-playback-pause", "media-playback-pause"},
    {CommandIcon::Step, "kx-step", nullptr},
    {CommandIcon::StepOver, "kx-step-over", nullptr},
    {CommandIcon::RunToCaret, "kx-run-to-caret", nullptr},
    {CommandIcon::Breakpoint, "kx-breakpoint", nullptr},
    {CommandIcon::Reset, "kx-reset", nullptr},
    {CommandIcon::Debugger, "kx-debugger", nullptr},
}};

// Undo, for example, must be entry 6. Swapped entries fail the check, and so does a list shorter
// than the array, because the entries left over are zero and match position 0 alone.
constexpr bool tableInEnumOrder() {
    for (std::size_t i = 0; i < kIcons.size(); ++i) {
        if (static_cast<std::size_t>(kIcons[i].which) != i) {
            return false;
        }
    }
    return true;
}
static_assert(tableInEnumOrder(), "kIcons must list every CommandIcon in declaration order");

const IconInfo& infoFor(CommandIcon which) {
    return kIcons[static_cast<std::size_t>(which)];
}

// The static initialiser runs once, however often this is called. It has to come before the first
// access to :/icons, so both sourceOf and bundledIconFiles call it.
void ensureResources() {
    static const bool loaded = [] {
        ::initIconResources();
        return true;
    }();
    (void)loaded;
}

QColor blend(const QColor& from, const QColor& to, double towards) {
    const auto mix = [towards](double a, double b) { return a + (b - a) * towards; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())));
}

// The colours one drawing is rendered in for one icon mode.
struct Inks {
    QColor ink;
    bool greyAccent = false; // disabled: the accent turns grey, too
};

Inks inksFor(QIcon::Mode mode) {
    const QPalette palette = QGuiApplication::palette();
    // The Active group is used even for disabled icons, since their greying comes from the blend
    // below and not from the palette's own disabled colours.
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    switch (mode) {
    case QIcon::Disabled:
        // Half way to the window colour: visibly off, still recognisable.
        return {blend(text, palette.color(QPalette::Active, QPalette::Window), 0.55), true};
    case QIcon::Selected:
        return {palette.color(QPalette::Active, QPalette::HighlightedText), false};
    default:
        return {text, false};
    }
}

// The drawings paint their ink as "currentColor" and their accent as a
// literal colour; both are replaced before rendering.
QByteArray coloured(const QByteArray& svg, const Inks& inks) {
    // HexRgb drops the alpha value; pixmap() brings it back as the painter's opacity.
    const QString ink = inks.ink.name(QColor::HexRgb);
    QString text = QString::fromUtf8(svg);
    text.replace(QStringLiteral("currentColor"), ink);
    if (inks.greyAccent) {
        // Matches six-digit colours only, so an accent written as #abc would keep its colour when
        // disabled. The \b stops it from replacing the front part of an eight-digit value. The ink
        // inserted above matches too, but is replaced by itself.
        static const QRegularExpression accent(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
        text.replace(accent, ink);
    }
    return text.toUtf8();
}

// A file that cannot be opened is stored as an empty array and not tried again; isNull() then
// reports the icon as empty. The reference points into the hash, where a later insert may move the
// entries, so use it before asking for another path.
const QByteArray& sourceOf(const QString& path) {
    static QHash<QString, QByteArray> sources;
    auto found = sources.find(path);
    if (found == sources.end()) {
        ensureResources();
        QFile file(path);
        found =
            sources.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

// Renders a bundled drawing in the current palette's colours. Nothing is
// kept per icon: the cache key holds the ink, so a changed palette (a dark
// theme chosen while the program runs) draws the icons anew.
class InkIconEngine final : public QIconEngine {
public:
    explicit InkIconEngine(QString path) : path_(std::move(path)) {}

    QIconEngine* clone() const override { return new InkIconEngine(path_); }
    QString key() const override { return QStringLiteral("KxInkIconEngine"); }
    bool isNull() override { return sourceOf(path_).isEmpty(); }
    // A vector drawing fits any size, so the requested one is granted as it is.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The pixmap is made in device pixels: a 16x16 rectangle at ratio 2 gets a 32x32 pixmap.
        // Marking it with the ratio makes it cover 16x16 again, without being scaled up and
        // blurred.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // A pixmap without area is null and cannot be painted on.
        if (size.isEmpty()) {
            return {};
        }
        const Inks inks = inksFor(mode);
        // Everything that changes the pixels must be in the key. The accent flag is needed besides
        // the ink, because two modes can arrive at the same ink and still differ in the accent.
        const QString cacheKey = QStringLiteral("kxicon|%1|%2x%3|%4|%5")
                                     .arg(path_)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(inks.ink.rgba(), 0, 16)
                                     .arg(inks.greyAccent ? 1 : 0);
        QPixmap drawn;
        if (QPixmapCache::find(cacheKey, &drawn)) {
            return drawn;
        }
        drawn = QPixmap(size);
        drawn.fill(Qt::transparent);
        QSvgRenderer renderer(coloured(sourceOf(path_), inks));
        if (renderer.isValid()) {
            // Square drawings stay square and centred in any rectangle.
            const int side = std::min(size.width(), size.height());
            // For 48x32 the side is 32 and the drawing starts at x = 8, y = 0.
            const QRectF target((size.width() - side) / 2.0, (size.height() - side) / 2.0, side,
                                side);
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(inks.ink.alphaF());
            renderer.render(&painter, target);
        }
        // A drawing that is missing or not valid SVG is cached as well, as a fully transparent
        // pixmap.
        QPixmapCache::insert(cacheKey, drawn);
        return drawn;
    }

private:
    QString path_;
};

} // namespace

const QList<CommandIcon>& allCommandIcons() {
    static const QList<CommandIcon> all = [] {
        QList<CommandIcon> list;
        for (const IconInfo& info : kIcons) {
            list << info.which;
        }
        return list;
    }();
    return all;
}

// An empty string means that the command has no theme name, and commandIcon then goes straight to
// the bundled drawing.
QString themeIconName(CommandIcon which) {
    const char* name = infoFor(which).themeName;
    return name ? QString::fromLatin1(name) : QString();
}

QString bundledIconPath(CommandIcon which) {
    return QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(infoFor(which).file));
}

// Lists what the resource folder really holds, not what kIcons names, so the two can be compared.
// The application icon lies in the same folder.
QStringList bundledIconFiles() {
    ensureResources();
    QStringList files;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        files << folder.filePath(name);
    }
    return files;
}

QIcon bundledIcon(CommandIcon which) {
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new InkIconEngine(bundledIconPath(which)));
}

QIcon commandIcon(CommandIcon which) {
    const QString name = themeIconName(which);
    // The theme is asked at the time of the call. Without this test, a name the theme lacks would
    // give an empty icon instead of the bundled drawing.
    if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
        return QIcon::fromTheme(name);
    }
    return bundledIcon(which);
}

QIcon applicationIcon() {
    // Rendered once per size rather than through the SVG icon plug-in, which
    // a minimal installation may lack.
    QSvgRenderer renderer(sourceOf(QStringLiteral(":/icons/kestrelix.svg")));
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap drawn(side, side);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The painter must let go of the pixmap before it is added to the icon; its destructor
        // would run only after addPixmap.
        painter.end();
        icon.addPixmap(drawn);
    }
    return icon;
}

} // namespace kx
