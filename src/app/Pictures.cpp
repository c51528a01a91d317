/*
 * Loads the bundle's pictures and sounds by name and shares them through two maps. The generated
 * picture accessors call Pictures::Named, which asks LoadPicture on a miss, while the sound
 * functions go through NamedSound. A picture that fails to load is not remembered and is looked
 * for again at the next call, whereas a sound that fails stays null until ResetForTests.
 */
#include "app/Pictures.h"

#include "platform/Paths.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <map>

namespace {

// Pictures are read on the event-loop thread only; the cache keeps them for the run.
std::map<QString, std::unique_ptr<QImage>> gPictures;
int gLoadCount = 0;

// `loaded` is separate from the pointer because a null sound may mean either not tried yet or
// tried and failed.
struct SoundSlot {
    bool loaded = false;
    std::shared_ptr<Sound> permaSound;
};
std::map<QString, SoundSlot> gSoundSlots;

// An SVG wins over a PNG of the same name, and an invalid SVG gives null without trying the PNG.
// The load count rises before decoding, so failed reads count too.
std::unique_ptr<QImage> LoadPicture(const QString& name)
{
    const QDir folder(Paths::BundleResourcesFolder() + QStringLiteral("/Pictures"));
    const QString svg = folder.filePath(name + QStringLiteral(".svg"));
    if (QFileInfo::exists(svg)) {
        ++gLoadCount;
        QSvgRenderer renderer(svg);
        if (!renderer.isValid())
            return nullptr;
        QSize size = renderer.defaultSize();
        // Small icons are drawn at twice their size so they stay sharp on dense screens.
        if (std::max(size.width(), size.height()) < 128)
            size *= 2;
        auto image = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which would show wherever the drawing leaves
        // gaps.
        image->fill(Qt::transparent);
        QPainter painter(image.get());
        renderer.render(&painter);
        return image;
    }
    const QString png = folder.filePath(name + QStringLiteral(".png"));
    if (QFileInfo::exists(png)) {
        ++gLoadCount;
        auto image = std::make_unique<QImage>(png);
        return image->isNull() ? nullptr : std::move(image);
    }
    return nullptr;
}

std::shared_ptr<Sound> NamedSound(const QString& fileName)
{
    SoundSlot& slot = gSoundSlots[fileName];
    if (slot.loaded)
        return slot.permaSound;
    // Tried once per run, whatever the outcome.
    slot.loaded = true;
    const QString folder = Paths::BundleResourcesFolder();
    if (QFileInfo(folder).isDir())
        slot.permaSound = Platform::TheSoundSystem().Open(QDir(folder).filePath(fileName));
    return slot.permaSound;
}

} // namespace

namespace Pictures {

const QImage* Named(const QString& name)
{
    auto found = gPictures.find(name);
    if (found != gPictures.end())
        return found->second.get();
    auto image = LoadPicture(name);
    if (!image)
        return nullptr;
    // The map owns the image through a pointer, so the returned address stays valid as other
    // pictures are added, until ResetForTests clears the map.
    return gPictures.emplace(name, std::move(image)).first->second.get();
}

int LoadCount() { return gLoadCount; }

void ResetForTests()
{
    gPictures.clear();
    gSoundSlots.clear();
    gLoadCount = 0;
}

} // namespace Pictures

// Turns each listed name into a function and its resource name: iconLO() returns Named("iconLO").
#define TARNWICK_DEFINE_PICTURE(name) \
    const QImage* name() { return Pictures::Named(QStringLiteral(#name)); }
TARNWICK_PICTURES(TARNWICK_DEFINE_PICTURE)
#undef TARNWICK_DEFINE_PICTURE

std::shared_ptr<Sound> WhipCrack() { return NamedSound(QStringLiteral("Whip Crack.mp3")); }
std::shared_ptr<Sound> person_cheering() { return NamedSound(QStringLiteral("1_person_cheering.mp3")); }
std::shared_ptr<Sound> Sad_Trombone() { return NamedSound(QStringLiteral("Sad_Trombone.mp3")); }
