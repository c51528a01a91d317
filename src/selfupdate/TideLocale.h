#pragma once
// Every text the self-updater shows. Each is looked up at its use by its full name, so a
// translation can take its place; without one the English text below is shown.

#include <QString>

namespace TideLocale {

// The translation of `key` for `language` (empty: the user's), or `defaultText`.
QString Lookup(const char* key, const char* defaultText, const QString& language = QString());

#define TIDE_TEXT(name, text) \
    inline QString name(const QString& language = QString()) { return Lookup("TideLocale." #name, text, language); }

TIDE_TEXT(kBadDownloadMessage, "The downloaded file appears to be corrupted.")
TIDE_TEXT(kCannotInstallNotice, "You have version <<ThisVersion>>. This copy does not run from an installed program folder, so it cannot install version <<NewVersion>> itself: get the new version from <<Website>>.")
TIDE_TEXT(kCancelButton, "&Cancel")
TIDE_TEXT(kCannotSkipVersionsMessage, "You cannot skip versions until you have updated to version <<Version>> or beyond.")
TIDE_TEXT(kDownloadingMessage, "Downloading...")
TIDE_TEXT(kErrorBadUpdateData, "The update data cannot be read.")
TIDE_TEXT(kErrorIncorrectPacketMarker, "The update packet signature marker was incorrect.")
TIDE_TEXT(kErrorIncorrectPacketSignature, "The RSA signature of the update packet cannot be verified.")
TIDE_TEXT(kErrorNoUpdateData, "No update data was available.")
TIDE_TEXT(kErrorOccurredMessage, "An error has occurred. Would you like to try again now or later?")
TIDE_TEXT(kErrorServerUnavailable, "The update server is not available at the moment (HTTP status <<Status>>). Please try again later.")
TIDE_TEXT(kGenericErrorMessage, "An error has occurred.")
TIDE_TEXT(kInstallButton, "Install Update")
TIDE_TEXT(kLaterButton, "Later")
TIDE_TEXT(kMainNotice, "A new version of <<AppName>> is available!")
TIDE_TEXT(kNoUpdateInfoMessage, "NO UPDATE INFORMATION")
TIDE_TEXT(kPaymentRequiredMessage, "This update is not free and will require payment. Proceed anyway?")
TIDE_TEXT(kProceedButton, "Proceed")
TIDE_TEXT(kProcessingFileMessage, "Processing file...")
TIDE_TEXT(kQuitButton, "Quit && Install")
TIDE_TEXT(kReadyMessage, "Ready to install")
TIDE_TEXT(kReleaseNotesLabel, "Release Notes:")
TIDE_TEXT(kReceivedSoFarMessage, "<<Received>>MB so far")
TIDE_TEXT(kRemindMeLaterButton, "Remind Me Later")
TIDE_TEXT(kSecondaryNoticeMultiple, "You have version <<ThisVersion>> and there are multiple updates available. Install one?")
TIDE_TEXT(kSecondaryNoticeOne, "You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?")
TIDE_TEXT(kSkipVersionButton, "Skip Version")
TIDE_TEXT(kStopButton, "Stop")
TIDE_TEXT(kThisApplication, "this application")
TIDE_TEXT(kTimedOutMessage, "The operation has timed out.")
TIDE_TEXT(kTryAgainButton, "Try Again")
TIDE_TEXT(kTryLaterButton, "Try Later")
TIDE_TEXT(kVersionsLabel, "Available Versions:")
TIDE_TEXT(kWindowTitle, "Update Available")

#undef TIDE_TEXT

// The checker's message for a blank update address, under its own key.
QString kErrorMissingUpdateURL(const QString& language = QString());

} // namespace TideLocale
