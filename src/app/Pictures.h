#pragma once
// The named pictures and sounds of the bundle. Each picture loads on first use and is
// shared for the rest of the run; each sound is tried once.

#include <QImage>
#include <QString>
#include <memory>

class Sound;

#define TARNWICK_PICTURES(X) \
    X(iconLO) X(iconSAQ2) X(iconMCQ) X(iconviva) X(iconmyresources) X(iconstudynotes) X(iconstudyplan) \
    X(icontutor) X(iconpaperanalysis) X(iconaccountsettings) X(iconexpand) X(iconphysiology2) \
    X(iconpharmacology) X(iconother) X(iconteddybear) X(iconunicorn) X(icondog) X(iconexportfile) \
    X(iconsearch64) X(icongraph) X(iconhelp) X(iconpuzzle) X(iconprinter) X(iconundo) X(icontoggleon) \
    X(icontoggleoff) X(icontrashcan) X(iconadd) X(iconremove) X(iconcollection) X(iconcalendar) X(iconbug) \
    X(ThemeTemplate) X(DUZORLogoMask) X(TarnwickLogo1024) X(WhippingMan) X(UpdateWindowPicture) X(MockCrest) \
    X(TarnwickLogoWhite)

// One accessor per picture, named after it; null when the bundle has no such picture.
#define TARNWICK_DECLARE_PICTURE(name) const QImage* name();
TARNWICK_PICTURES(TARNWICK_DECLARE_PICTURE)
#undef TARNWICK_DECLARE_PICTURE

std::shared_ptr<Sound> WhipCrack();
std::shared_ptr<Sound> person_cheering();
std::shared_ptr<Sound> Sad_Trombone();

namespace Pictures {
// Loads a bundle picture by its resource name (".svg" or ".png" in "Pictures"), cached.
const QImage* Named(const QString& name);
// How many times a picture file was read from the bundle; for tests of the cache.
int LoadCount();
void ResetForTests();
}
