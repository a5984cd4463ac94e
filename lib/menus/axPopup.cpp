/*
 * Collects popup entries in a vector and shows them through PresentPopupEntries, keeping the
 * choice in the object. Callers fill the list with AddItem or the standard groups, may then switch
 * entries on or off by key, and finish with Show, which sees to the closing cancel entry. Enabling
 * works on entries already present, so it has to follow the calls that add them. The list survives
 * Show and is emptied by Init.
 */
#include "menus/axPopup.h"

#include <QStringList>

#include "menus/CommandBar.h"

namespace velmarp {

namespace {
const QString CancelKey = QStringLiteral("pop\\cancel");
}

void axPopup::SetMenuBar(CommandBar* bar) {
    bar_ = bar;
    if (bar) {
        bar->menuAnimation = 2;
        bar->menuFontStyle = 0;
    }
}

// A null argument keeps the bar or image list already set. Starting each menu here also drops the
// old choice, which a dismissed menu would leave untouched.
void axPopup::Init(CommandBar* bar, const ImageList* images) {
    if (bar) SetMenuBar(bar);
    if (images) images_ = images;
    items_.clear();
    selectedKey_.clear();
    selectedText_.clear();
}

void axPopup::SetViewSort(bool on) {
    if (!on) return;
    AddItem(QStringLiteral("pop\\ordasc"), QStringLiteral("Ordinamento &crescente"), QStringLiteral("ordup"));
    AddItem(QStringLiteral("pop\\orddesc"), QStringLiteral("Ordinamento &decrescente"), QStringLiteral("orddn"));
    AddItem(QStringLiteral("pop\\ordreset"), QStringLiteral("Annulla ordinamento"), QStringLiteral("ordreset"));
    AddSeparator();
}

void axPopup::SetViewFilters(bool on) {
    if (!on) return;
    AddItem(QStringLiteral("pop\\filtrosel"), QStringLiteral("Filtro in base a &selezione"), QStringLiteral("filter2"));
    AddItem(QStringLiteral("pop\\filtroex"), QStringLiteral("Filtro ad &esclusione selezione"));
    AddItem(QStringLiteral("pop\\X_filtrolike"), QStringLiteral("&Filtro per"), {}, true, PopupEntryType::TextEntry);
    AddItem(QStringLiteral("pop\\X_filtronotlike"), QStringLiteral("Filtro es&clude"), {}, true,
            PopupEntryType::TextEntry);
    AddItem(QStringLiteral("pop\\filtri"), QStringLiteral("Filtro avan&zato..."), QStringLiteral("filter1"));
    AddItem(QStringLiteral("pop\\delfiltro"), QStringLiteral("Annulla &ultimo filtro"), QStringLiteral("filter3"));
    AddItem(QStringLiteral("pop\\nofiltri"), QStringLiteral("&Annulla filtri"), QStringLiteral("filter3"));
    AddSeparator();
}

void axPopup::SetViewClipboard(bool on) {
    if (!on) return;
    for (const char* k : {"cut", "copy", "paste"}) {
        const QString key = QStringLiteral("pop\\") + QLatin1String(k);
        const QString caption = QLatin1String(k) == QLatin1String("cut")    ? QStringLiteral("&Taglia")
                                : QLatin1String(k) == QLatin1String("copy") ? QStringLiteral("&Copia")
                                                                            : QStringLiteral("&Incolla");
        // The whole key, such as pop\cut, also serves as the image key.
        AddItem(key, caption, key);
    }
    AddSeparator();
}

void axPopup::AddItem(const QString& key, const QString& caption, const QString& imageId, bool enabled,
                      PopupEntryType type, const QString&) {
    if (key == QLatin1String("-") && caption == QLatin1String("-")) {
        AddSeparator();
        return;
    }
    items_.push_back(PopupEntry{key, caption, imageId, enabled, type});
}

void axPopup::AddSeparator() { items_.push_back(PopupEntry{{}, {}, {}, true, PopupEntryType::Separator}); }

void axPopup::SetItemEnabled(const QString& key, bool enabled) {
    QStringList keys{key};
    // The filter group leaves out pop\delfiltro and pop\nofiltri, so the entries that undo filters
    // keep their state.
    if (key.compare(QLatin1String("%%SORT%%"), Qt::CaseInsensitive) == 0)
        keys = {QStringLiteral("pop\\ordasc"), QStringLiteral("pop\\orddesc"), QStringLiteral("pop\\ordreset")};
    else if (key.compare(QLatin1String("%%FILTERS%%"), Qt::CaseInsensitive) == 0)
        keys = {QStringLiteral("pop\\filtrosel"), QStringLiteral("pop\\filtroex"), QStringLiteral("pop\\X_filtrolike"),
                QStringLiteral("pop\\X_filtronotlike"), QStringLiteral("pop\\filtri")};
    for (const QString& k : keys) {
        for (PopupEntry& e : items_) {
            // Separators have an empty key, so an empty name would otherwise match one. The search
            // stops at the first match; a later duplicate keeps its state.
            if (e.type != PopupEntryType::Separator && e.key.compare(k, Qt::CaseInsensitive) == 0) {
                e.enabled = enabled;
                break;
            }
        }
    }
}

QString axPopup::Show() {
    // The test keeps repeated calls from adding a second cancel entry: a list of one item becomes
    // three on the first Show and stays three on the next.
    if (items_.empty() || items_.back().key.compare(CancelKey, Qt::CaseInsensitive) != 0) {
        AddSeparator();
        AddItem(CancelKey, QStringLiteral("Annulla"));
    }
    if (bar_) {
        // The lambda is called before PresentPopupEntries returns, so selectedKey_ is up to date
        // at the return below.
        PresentPopupEntries(*bar_, images_, items_, [this](const CommandTool& tool) {
            selectedKey_ = tool.name;
            selectedText_ = tool.text;
        });
    }
    // Cancel is reported as an empty string, yet selectedKey_ still holds its key.
    return selectedKey_.compare(CancelKey, Qt::CaseInsensitive) == 0 ? QString() : selectedKey_;
}

}  // namespace velmarp
