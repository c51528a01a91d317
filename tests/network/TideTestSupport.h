#pragma once
// What the self-update tests make for themselves: a key pair and signed manifests, zip
// archives with chosen entries, and a fake installed program folder.

#include "selfupdate/Tide.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace TideTest {

// An RSA-2048 key pair made for this test run; the public half as the program takes it.
class KeyPair {
public:
    KeyPair()
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(context, 2048) != 1
            || EVP_PKEY_keygen(context, &mKey) != 1)
            throw std::runtime_error("no key pair");
        EVP_PKEY_CTX_free(context);
    }
    ~KeyPair() { EVP_PKEY_free(mKey); }
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;

    QString PublicKeyHex() const
    {
        unsigned char* der = nullptr;
        const int size = i2d_PUBKEY(mKey, &der);
        const QByteArray bytes(reinterpret_cast<const char*>(der), size);
        OPENSSL_free(der);
        return QString::fromLatin1(bytes.toHex().toUpper());
    }

    QByteArray Sign(const QByteArray& data) const
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t size = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, mKey);
        EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        QByteArray signature(int(size), Qt::Uninitialized);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        EVP_MD_CTX_free(context);
        signature.resize(int(size));
        return signature;
    }

    // "TIDE <signature>" and the body, the signature made over `signedBody`.
    QByteArray Manifest(const QByteArray& sentBody, const QByteArray& signedBody, const QByteArray& lineBreak = "\n") const
    {
        return "TIDE " + Sign(signedBody).toHex() + lineBreak + sentBody;
    }
    QByteArray Manifest(const QByteArray& body) const { return Manifest(body, body); }

private:
    EVP_PKEY* mKey = nullptr;
};

struct ZipEntry {
    enum Kind { File, Folder, Link } kind = File;
    QString name;
    QByteArray content {};  // a file's bytes, or a link's target
    int mode = 0644;
};

inline void WriteZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_filename(writer, QFile::encodeName(path).constData());
    for (const ZipEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.toUtf8().constData());
        switch (item.kind) {
        case ZipEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.content.size());
            break;
        case ZipEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ZipEntry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.constData());
            break;
        }
        archive_entry_set_perm(entry, item.mode);
        archive_write_header(writer, entry);
        if (item.kind == ZipEntry::File && !item.content.isEmpty())
            archive_write_data(writer, item.content.constData(), item.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

inline QString Md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A program that writes the arguments it was started with into its folder's "arguments" file
// and ends with `status`.
inline QByteArray FakeProgram(int status = 0)
{
    return "#!/bin/bash\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../arguments\"\nexit " + QByteArray::number(status) + "\n";
}

// An installed program folder: bin/<executable>, Resources with the marker and `note`.
inline void MakeInstall(const QString& folder, const QByteArray& note, int status = 0,
                        const QString& executable = QStringLiteral("tarnwick"))
{
    QDir().mkpath(folder + QStringLiteral("/bin"));
    QDir().mkpath(folder + QStringLiteral("/Resources"));
    QFile program(folder + QStringLiteral("/bin/") + executable);
    program.open(QIODevice::WriteOnly);
    program.write(FakeProgram(status));
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile marker(folder + QStringLiteral("/Resources/") + Tide::BundleMarkerName());
    marker.open(QIODevice::WriteOnly);
    marker.write("2.19\n");
    QFile noteFile(folder + QStringLiteral("/Resources/note.txt"));
    noteFile.open(QIODevice::WriteOnly);
    noteFile.write(note);
}

// The same folder as zip entries below `top`.
inline std::vector<ZipEntry> InstallEntries(const QString& top, const QByteArray& note, int status = 0)
{
    return {
        {ZipEntry::Folder, top + QStringLiteral("/"), {}, 0755},
        {ZipEntry::Folder, top + QStringLiteral("/bin/"), {}, 0755},
        {ZipEntry::File, top + QStringLiteral("/bin/tarnwick"), FakeProgram(status), 0755},
        {ZipEntry::Folder, top + QStringLiteral("/Resources/"), {}, 0755},
        {ZipEntry::File, top + QStringLiteral("/Resources/") + Tide::BundleMarkerName(), "2.20\n", 0644},
        {ZipEntry::File, top + QStringLiteral("/Resources/note.txt"), note, 0644},
        {ZipEntry::Link, top + QStringLiteral("/Resources/latest-note.txt"), "note.txt", 0777},
    };
}

} // namespace TideTest
