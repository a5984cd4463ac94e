/*
 * Assembles popup menus from parallel lists in which position ties a key to its caption, picture
 * and disable flag. The entry-based ShowPopupMenu flattens its entries into such lists and calls
 * the list-based one, which puts the standard entries in front, appends a cancel entry and passes
 * the result to BuildPopupBand. That function turns the lists back into entries and shows them.
 * The choice is kept in variables shared by all callers, so a new menu overwrites the last result.
 */
#include "menus/PopupMenus.h"

#include <QStringList>
#include <vector>

#include "core/AppError.h"
#include "core/Prompt.h"
#include "menus/CommandBar.h"
#include "menus/PopupBand.h"
#include "menus/PopupHost.h"

namespace velmarp {

namespace {

QString selectedKey;
QString selectedText;

// Nine positions, matched by the nine captions and nine pictures below; adding or moving an entry
// means changing all three lists and the preset flags in ShowPopupMenu.
const QString SortFilterKeys = QStringLiteral(
    "pop\\ordup;pop\\orddown;-;pop\\filtrosel;pop\\filtroex;pop\\X_filtrolike;pop\\filtri;pop\\delfiltro;"
    "pop\\nofiltri;");
const QString SortFilterCaptions = QStringLiteral(
    "Ordinamento &crescente;Ordinamento &decrescente;-;Filtro in base a &selezione;Filtro ad &esclusione "
    "selezione;&Filtro per;Filtro avan&zato...;Annulla &ultimo filtro;&Annulla tutti i filtri;");
const QString SortFilterImages = QStringLiteral("ordup;orddn;;filter2;;;filter1;filter3;filter3;");
const QString ClipboardKeys = QStringLiteral("pop\\cut;pop\\copy;pop\\paste;");
const QString ClipboardCaptions = QStringLiteral("&Taglia;&Copia;&Incolla;");
const QString ClipboardImages = QStringLiteral("cut;copy;paste;");

// Lists are joined by plain appending, so without a final ';' the last part would fuse with the
// next list's first. An empty list stays empty, because a lone ';' would count as one entry.
QString WithTrailingSemicolon(const QString& list) {
    return list.isEmpty() || list.endsWith(QLatin1Char(';')) ? list : list + QLatin1Char(';');
}

}  // namespace

QString PopupSelectedKey() { return selectedKey; }
QString PopupSelectedText() { return selectedText; }

void SetPopupSelection(const QString& key, const QString& text) {
    selectedKey = key;
    selectedText = text;
}

void BuildPopupBand(const QString& keys, const QString& captions, const QString& imageKeys,
                    const QString& disableList, int tag) {
    const QStringList keyList = SplitPopupList(keys);
    const QStringList captionList = SplitPopupList(captions);
    const QStringList imageList = SplitPopupList(imageKeys);
    const QStringList flags = SplitPopupList(disableList);
    std::vector<PopupEntry> entries;
    for (int i = 0; i < keyList.size(); ++i) {
        PopupEntry e;
        e.key = keyList[i];
        // The other lists may be shorter than the keys: the caption falls back to the key, the
        // picture to none and the flag to enabled.
        e.caption = i < captionList.size() ? captionList[i] : keyList[i];
        if (e.caption == QLatin1String("-")) e.type = PopupEntryType::Separator;
        else if (e.key.contains(QLatin1String("X_"), Qt::CaseInsensitive)) e.type = PopupEntryType::TextEntry;
        e.imageKey = i < imageList.size() ? imageList[i] : QString();
        e.enabled = !(i < flags.size() && flags[i] == QLatin1String("1"));
        entries.push_back(e);
    }
    // PresentPopupEntries tags the tools with PopupToolTag, so with another tag the menu still
    // opens but records no choice.
    PresentPopupEntries(PopupHostBar(), PopupHostImages(), entries, [tag](const CommandTool& tool) {
        if (tool.tag.toInt() == tag) SetPopupSelection(tool.name, tool.text);
    });
}

QString ShowPopupMenu(const std::vector<PopupEntry>& customEntries, bool showFilters, bool showClipboard) {
    QStringList keys, captions, images, flags;
    for (const PopupEntry& e : customEntries) {
        const bool separator = e.type == PopupEntryType::Separator || e.key == QLatin1String("-");
        keys << (separator ? QStringLiteral("-") : e.key);
        captions << (separator ? QStringLiteral("-") : e.caption);
        images << (separator ? QString() : e.imageKey);
        flags << (separator || e.enabled ? QString() : QStringLiteral("1"));
    }
    // The flags of a menu position: none for the standard entries and the separator after them.
    qsizetype standard = 0;
    // With all parts present this is 9 + 1 + 3 + 1 = 14, so fourteen ';' put the first custom flag
    // at index 14, the position of the first custom key.
    if (showFilters) standard += SplitPopupList(SortFilterKeys).size();
    if (showFilters && showClipboard) ++standard;  // the separator between them
    if (showClipboard) standard += SplitPopupList(ClipboardKeys).size();
    if (standard > 0 && !keys.isEmpty()) ++standard;
    const auto joined = [](const QStringList& list) { return list.join(QLatin1Char(';')) + QLatin1Char(';'); };
    return ShowPopupMenu(joined(keys), joined(captions), joined(images),
                         QString(standard, QLatin1Char(';')) + joined(flags), showFilters, showClipboard);
}

QString ShowPopupMenu(const QString& customKeys, const QString& customCaptions, const QString& customImageKeys,
                      const QString& disableList, bool showFilters, bool showClipboard) {
    // Cleared first, so that a dismissed menu returns an empty key, not the previous choice.
    SetPopupSelection({}, {});
    try {
        QString keys, captions, images;
        if (showFilters) {
            keys = SortFilterKeys;
            captions = SortFilterCaptions;
            images = SortFilterImages;
        }
        if (showClipboard) {
            if (showFilters) {
                keys += QLatin1String("-;");
                captions += QLatin1String("-;");
                images += QLatin1Char(';');
            }
            keys += ClipboardKeys;
            captions += ClipboardCaptions;
            images += ClipboardImages;
        }
        const bool hasStandard = !keys.isEmpty();
        const QString custom = WithTrailingSemicolon(customKeys);
        // Captions that are given must match the keys one for one: the separator and cancel entry
        // added below are placed by position and would slide onto custom keys.
        QString custCaptions = WithTrailingSemicolon(customCaptions);
        // Custom entries given without captions show their keys, so that the
        // entries after them keep their own captions.
        if (custCaptions.isEmpty() && !custom.isEmpty()) custCaptions = custom;
        const QString custImages = WithTrailingSemicolon(customImageKeys);
        if (!custom.isEmpty()) {
            if (hasStandard) {
                keys += QLatin1String("-;");
                captions += QLatin1String("-;");
                images += QLatin1Char(';');
            }
            keys += custom;
            captions += custCaptions;
            images += custImages;
        }
        // Pictures and flags need no parts for these two, since BuildPopupBand has defaults for
        // missing positions.
        keys += QLatin1String("-;pop\\cancel;");
        captions += QLatin1String("-;&Annulla;");

        QString flags = disableList;
        QChar preset;
        // With a preset, the flags after it count from the first custom entry; without one, they
        // count from the first position of the whole menu.
        if (flags.startsWith(QLatin1String("8;")) || flags.startsWith(QLatin1String("9;"))) {
            preset = flags.at(0);
            flags = flags.mid(2);
        }
        QString standardFlags;
        // For 8 the ninth flag is empty, so the last filter entry stays enabled; the third is
        // empty in both cases because that position is a separator.
        if (!preset.isNull()) {
            if (showFilters)
                standardFlags = preset == QLatin1Char('8') ? QStringLiteral("1;1;;1;1;1;1;1;;")
                                                          : QStringLiteral("1;1;;1;1;1;1;1;1;");
            if (showClipboard) standardFlags += (showFilters ? QStringLiteral(";") : QString()) + "1;1;1;";
        }
        // The extra ';' is the empty flag of the separator before the custom entries. With
        // clipboard entries only, "9;;1" becomes "1;1;1;" + ";" + ";1", which disables the second
        // custom entry.
        if (!standardFlags.isEmpty())
            flags = standardFlags + (custom.isEmpty() ? QString() : QStringLiteral(";")) + flags;
        flags = WithTrailingSemicolon(flags);

        BuildPopupBand(keys, captions, images, flags, PopupToolTag);
    } catch (const AppError& e) {
        ShowMessage(QStringLiteral("Errore %1\n%2").arg(e.number()).arg(e.description()), QStringLiteral("Popup"),
                    PromptIcon::Error);
        return {};
    }
    return selectedKey;
}

}  // namespace velmarp
