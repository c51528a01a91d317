#pragma once
// The desktop's services: the browser and mail client, default applications and the file
// manager. Only http, https and mailto addresses reach the system.

#include <QString>
#include <memory>

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool OpenURL(const QString& url) = 0;
    // Opens a local file or folder in its default application.
    virtual bool OpenFile(const QString& path) = 0;
    // Shows the item selected in the file manager; false when no file manager answered.
    virtual bool RevealInFileManager(const QString& path) = 0;
};

namespace Platform {
Desktop& TheDesktop();
std::unique_ptr<Desktop> SetDesktop(std::unique_ptr<Desktop> desktop);
// Whether a URL may be handed to the system at all.
bool IsOpenableURL(const QString& url);
// An http or https address with a host: the only links the program stores, shows or opens.
bool IsWebAddress(const QString& address);
// A link from the server as the program keeps it: the blanks around it dropped, the scheme and
// host in small letters. Empty, with the reason in `refusal` ("is not a web address", ...),
// for anything but an https address with a host and without a user name or password: such a
// link could never be downloaded, or would carry a password.
QString StorableWebLink(const QString& text, QString* refusal = nullptr);
// The address as the system gets it: a mail link keeps its recipients, subject and body only
// (a mail program may take other fields as files to attach or addresses to copy to).
QString SystemForm(const QString& url);
}

class SystemDesktop final : public Desktop {
public:
    bool OpenURL(const QString& url) override;
    bool OpenFile(const QString& path) override;
    bool RevealInFileManager(const QString& path) override;
};
