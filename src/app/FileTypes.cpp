/*
 * Builds the table of file types behind the open and save dialogs and turns its entries into Qt
 * name-filter strings. InitFileTypes fills three sets through AddMember, which also enters each
 * new type in one registry keyed by Name. DialogFilters then works from type pointers, or from
 * names looked up in that registry. The sets own the types; the registry and the accessors hold
 * plain pointers into them.
 */
#include "app/FileTypes.h"

#include <map>

namespace {

struct FileTypeSet {
    std::vector<std::unique_ptr<FileType>> owned;
    std::vector<FileType*> all;
};

// Built once at early start-up on the event-loop thread, then read-only.
FileTypeSet gImages, gMRFileTypes, gDocFileTypes;
FileType *gJpeg = nullptr, *gPng = nullptr, *gAny = nullptr, *gPdf = nullptr, *gText = nullptr;
std::map<QString, const FileType*> gRegistry;

// Slot, set and registry share one heap object. Moving the unique_ptr into owned does not move
// that object, so the plain pointers taken before stay valid.
FileType* AddMember(FileTypeSet& set, FileType*& slot, const char* name, const char* extensions, const char* macType,
                    const char* macCreator, const char* conformsTo, const char* identifier)
{
    auto type = std::make_unique<FileType>();
    slot = type.get();
    type->Name = QString::fromUtf8(name);
    type->Extensions = QString::fromUtf8(extensions);
    type->MacType = QString::fromUtf8(macType);
    type->MacCreator = QString::fromUtf8(macCreator);
    type->MIMEType = QString();
    type->Imported = true;
    type->ConformsTo = QString::fromUtf8(conformsTo);
    type->Identifier = QString::fromUtf8(identifier);
    set.all.push_back(type.get());
    set.owned.push_back(std::move(type));
    // Called to register the type; it must follow the Name assignment, because Name is the
    // registry key.
    slot->ToText();
    return slot;
}

// For image/jpeg this gives "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)": each extension brings its
// own full stop, so a bare * in front completes the pattern.
QString FilterFor(const FileType& type)
{
    // The extension of special/any is ".*", which would come out below as "*.*", so it gets a
    // plain * instead.
    if (type.Name == MRFileTypes::All())
        return QStringLiteral("All files (*)");
    QStringList patterns;
    for (const QString& extension : type.Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << QLatin1Char('*') + extension;
    return type.Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

QString FileType::ToText()
{
    if (!mRegistered) {
        gRegistry[Name] = this;
        mRegistered = true;
    }
    return Name;
}

namespace FileTypes {

QStringList DialogFilters(const std::vector<FileType*>& types)
{
    QStringList filters;
    for (FileType* type : types)
        if (type)
            filters << FilterFor(*type);
    return filters;
}

QStringList DialogFilters(const QStringList& typeNames)
{
    QStringList filters;
    for (const QString& name : typeNames) {
        // Tested before the registry lookup, so special/any works even before InitFileTypes has
        // run; other names that are not registered are dropped without a filter.
        if (name == MRFileTypes::All())
            filters << QStringLiteral("All files (*)");
        else if (const FileType* type = Registered(name))
            filters << FilterFor(*type);
    }
    return filters;
}

const FileType* Registered(const QString& name)
{
    auto found = gRegistry.find(name);
    return found == gRegistry.end() ? nullptr : found->second;
}

// Each run appends to the sets, so a repeat without ResetForTests in between would list the types
// twice.
void InitFileTypes()
{
    Images::Initialize();
    MRFileTypes::Initialize();
    DocFileTypes::Initialize();
}

void ResetForTests()
{
    gImages = {};
    gMRFileTypes = {};
    gDocFileTypes = {};
    // The types were destroyed with their sets just above, so these pointers and the registry must
    // be cleared too or they would dangle.
    gJpeg = gPng = gAny = gPdf = gText = nullptr;
    gRegistry.clear();
}

} // namespace FileTypes

namespace Images {
FileType* Jpeg() { return gJpeg; }
FileType* Png() { return gPng; }
const std::vector<FileType*>& AllFileTypes() { return gImages.all; }
void Initialize()
{
    AddMember(gImages, gJpeg, "image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw", "public.image, public.data", "public.jpeg");
    AddMember(gImages, gPng, "image/png", ".png", "PNGf", "ogle", "public.image, public.data", "public.png");
}
}

namespace MRFileTypes {
FileType* Any() { return gAny; }
QString All() { return QStringLiteral("special/any"); }
const std::vector<FileType*>& AllFileTypes() { return gMRFileTypes.all; }
void Initialize()
{
    AddMember(gMRFileTypes, gAny, "special/any", ".*", "????", "", ", public.data", "public.data");
}
}

namespace DocFileTypes {
FileType* Pdf() { return gPdf; }
FileType* Text() { return gText; }
const std::vector<FileType*>& AllFileTypes() { return gDocFileTypes.all; }
void Initialize()
{
    AddMember(gDocFileTypes, gPdf, "application/pdf", ".pdf", "PDF ", "prvw", "public.data, public.composite-content", "com.adobe.pdf");
    AddMember(gDocFileTypes, gText, "text/plain",
              ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "TEXT", "????",
              "public.content, public.data", "public.text");
}
}
