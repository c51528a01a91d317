// Script calls the program makes into loaded pages: the SAQ keyword glossary and the
// definition links of study-note pages. Data travels as JSON literals in the call itself.

#include "bridge/Module_Web_Bridge.h"

#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "html/Module_Web.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace Module_Web {

QString SAQKeywordTooltipsScript(const TextDictionary<QString>& keywords)
{
    QJsonArray list;
    for (const auto& [keyword, meaning] : keywords.Entries()) {
        QJsonObject entry;
        entry.insert(QStringLiteral("keyword"), Module_Global::HTMLify(keyword, false, true));
        entry.insert(QStringLiteral("meaning"), Module_Global::HTMLify(meaning, false, true));
        list.append(entry);
    }
    return QStringLiteral("addSAQKeywordTooltips(") + ScriptLiteral(list) + QStringLiteral(");");
}

void AddSAQKeywordTooltips(AutoFocusHTMLViewer* viewer)
{
    const auto keywords = Module_Database::KeywordDict();
    RequireObject(keywords.get(), "Module_Database.KeywordDict");
    const QString script = SAQKeywordTooltipsScript(*keywords);
    RequireObject(viewer, "viewer")->ExecuteJavaScript(script);
}

QString SNLinkNewWindowScript(const QString& region, const QStringList& words,
                              const std::function<const qint64*(const QString& word)>& lookup, bool showLinks)
{
    QStringList ordered = words;
    std::stable_sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QJsonArray list;
    for (const QString& word : ordered) {
        if (const qint64* id = lookup(word)) {
            QJsonObject entry;
            entry.insert(QStringLiteral("word"), word);
            entry.insert(QStringLiteral("conceptid"), *id);
            list.append(entry);
        }
    }
    return QStringLiteral("addLinkNewWindow(") + ScriptLiteral(region) + QStringLiteral(", ") + ScriptLiteral(list) +
           QStringLiteral("); toggleLinkNewWindow(") + (showLinks ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(");");
}

void AddSNLinkNewWindow(AutoFocusHTMLViewer* viewer, const QString& region, const QStringList& words)
{
    // Waits while the resource thread builds the lookup.
    const auto lookup = Module_Database::DefinitionIdLookup();
    RequireObject(lookup.get(), "Module_Database.DefinitionIdLookup");
    // Words stand in the page escaped; each escaped title keeps its own stored title, so a
    // title is found whatever its quotes, with no round trip through entities.
    TextDictionary<qint64> byWord;
    for (const auto& [title, id] : lookup->Entries())
        byWord.Insert(Module_Database::EscapedDefinitionTitle(title), id);
    const QString script = SNLinkNewWindowScript(
        region, words,
        [&](const QString& word) { return byWord.Find(word); },
        Module_Preferences::Store().Boolean(QStringLiteral("SN_linknewwindow")));
    RequireObject(viewer, "viewer")->ExecuteJavaScript(script);
}

} // namespace Module_Web
