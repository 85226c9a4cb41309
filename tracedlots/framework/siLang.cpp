/*
 * Holds per-form translation tables and applies them. Each row names a control or menu item by
 * object name, with Portuguese, Spanish and English texts, and TsiLang writes the chosen
 * language's text into the window title, captions and tool tips. Attach registers a follower with
 * the library data module's dispatcher so each later language change reapplies the table, and the
 * destructor removes it. The free functions build two base forms' tables and give translated
 * message-box captions and button texts.
 */
#include "tracedlots/framework/siLang.h"

#include "platform/ui/menu.h"
#include "tracedlots/entry/U_Datamodule_Library.h"

#include <QAbstractButton>
#include <array>

QString TsiLangTexts::in(int language) const {
    // Language 2 picks Spanish, 3 English, any other value Portuguese. An empty translation falls
    // back to Portuguese: {"&Pesquisa", "", ""} shows "&Pesquisa" in all three.
    const QString& text = language == 2 ? es : language == 3 ? en : pt;
    return text.isEmpty() ? pt : text;
}

TsiLang::TsiLang(QString formClass, std::vector<Row> rows, std::vector<String> strings)
    : formClass_(std::move(formClass)), rows_(std::move(rows)), strings_(std::move(strings)) {}

TsiLang::~TsiLang() {
    // The follower is removed only when one was added and the data module still exists, since its
    // callback captures this.
    if (follower_ && DataModule_Library) DataModule_Library->siLangDispatcher_Main.removeFollower(follower_);
}

void TsiLang::Attach(QWidget* form) {
    form_ = form;
    // Without the data module the form is stored, but no follower is registered and nothing is
    // applied here.
    if (!DataModule_Library) return;
    follower_ = DataModule_Library->siLangDispatcher_Main.addFollower([this](int language) { Apply(language); });
    // The follower is registered first, then the active language is applied at once.
    Apply(DataModule_Library->siLangDispatcher_Main.ActiveLanguage());
}

void TsiLang::Apply(int language) {
    // The language is kept even without a form, so GetTextOrDefault answers in it.
    language_ = language;
    if (!form_) return;
    for (const Row& row : rows_) {
        const QString text = row.texts.in(language);
        if (row.control.isEmpty()) {
            // A row without a control sets the window title only when the form's class name equals
            // formClass_; a form of a derived class keeps its own title.
            if (row.property == Property::Caption && formClass_ == form_->metaObject()->className())
                form_->setWindowTitle(text);
            continue;
        }
        // Menu items are looked up first and take a caption or tool tip. Other widgets take a Hint
        // as tool tip and a Caption only if they are buttons, and a name found nowhere is skipped.
        if (auto* item = form_->findChild<ui::MenuItem*>(row.control)) {
            if (row.property == Property::Caption) item->SetCaption(text);
            else item->setToolTip(text);
        } else if (auto* w = form_->findChild<QWidget*>(row.control)) {
            if (row.property == Property::Hint) w->setToolTip(text);
            else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
        }
    }
}

QString TsiLang::GetTextOrDefault(const QString& id) const {
    // The first matching id wins. An unknown id gives an empty string; a known one is in the
    // language last applied.
    for (const String& s : strings_)
        if (s.id == id) return s.texts.in(language_);
    return {};
}

namespace {
using P = TsiLang::Property;
// Adds one Caption row per name with the same texts, so a button and its menu item read alike.
void both(std::vector<TsiLang::Row>& rows, std::initializer_list<const char*> names, TsiLangTexts t) {
    for (const char* n : names) rows.push_back({n, P::Caption, t});
}
}  // namespace

std::vector<TsiLang::Row> siLangRows_F_EntryGrid5() {
    std::vector<TsiLang::Row> r;
    both(r, {"B_Novo", "Novo1"}, {"&Novo", "&Nuevo", "&New"});
    both(r, {"B_Altera", "Altera1"}, {"&Altera", "&Edita", "&Edit"});
    both(r, {"B_Exclui", "Exclui1"}, {"&Exclui", "&Borra", "&Delete"});
    both(r, {"B_Localiza"}, {"&Localiza", "En&contra", "&Find"});
    both(r, {"B_Pesquisa_Principal"}, {"&Pesquisa", "", ""});
    both(r, {"B_Filtro", "Filtro1"}, {"&Filtro", "&Filtro", "&Filter"});
    both(r, {"B_Print", "Imprime1"}, {"&Imprime", "&Imprime", "&Print"});
    both(r, {"B_Sair", "Sair1"}, {"&Sair", "&Salir", "E&xit"});
    r.push_back({"", P::Caption, {"EntryGrid5", "EntryGrid5", ""}});
    r.push_back({"B_Novo", P::Hint, {"Cria um novo registro", "", ""}});
    r.push_back({"B_Altera", P::Hint, {"Altera o registro corrente", "", ""}});
    r.push_back({"B_Exclui", P::Hint, {"Exclui o registro corrente", "", ""}});
    r.push_back({"B_Localiza", P::Hint, {"Localiza um registro", "", ""}});
    r.push_back({"B_Pesquisa_Principal", P::Hint, {"Localiza um registro", "", ""}});
    r.push_back({"B_Filtro", P::Hint, {"Filtra os dados", "", ""}});
    r.push_back({"B_Print", P::Hint, {"Imprime relatório de conferência", "", ""}});
    r.push_back({"B_Sair", P::Hint, {"Fechar a janela", "", ""}});
    return r;
}

std::vector<TsiLang::String> siLangStrings_F_EntryGrid5() {
    return {{"IDS_0", {"Listagem ", "Listado", "Report"}}};
}

std::vector<TsiLang::Row> siLangRows_F_DetailGrid5() {
    std::vector<TsiLang::Row> r;
    both(r, {"B_Novo", "Novo1"}, {"&Novo", "&Nuevo", "&New"});
    both(r, {"B_Grava", "Grava1"}, {"&Grava", "", ""});
    both(r, {"B_Sair", "Sair1"}, {"&Sair", "&Salir", "E&xit"});
    both(r, {"Adiciona1"}, {"&Adiciona", "&Añade", "&Adds"});
    both(r, {"Modifica1"}, {"&Modifica", "", ""});
    both(r, {"Exclui1"}, {"&Exclui", "&Borra", "&Delete"});
    r.push_back({"", P::Caption, {"F_DetailGrid5", "", ""}});
    r.push_back({"B_Novo", P::Hint, {"Gravar e inserir um registro", "", ""}});
    r.push_back({"B_Grava", P::Hint, {"Gravar e fechar a tela", "", ""}});
    r.push_back({"B_Sair", P::Hint, {"Fechar a janela", "", ""}});
    return r;
}

std::vector<TsiLang::String> siLangStrings_F_DetailGrid5() {
    return {{"IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"}},
            {"IDS_1", {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"}}};
}

QString MsgText(MsgItem item, int language) {
    // the browse base form's table; the detail one holds English texts in its
    // Portuguese column and would show "&Yes"/"&No" to every user
    static const std::array<TsiLangTexts, 15> table = {{
        {"Advertência", "", "Warning"},
        {"Erro", "Error", "Error"},
        {"Informação", "Informacíon", "Information"},
        {"Confirmação", "", "Confirm"},
        {"&Sim", "&Si", "&Yes"},
        {"&Não", "&No", "&No"},
        {"OK", "OK", "OK"},
        {"Cancela", "Cancela", "Cancel"},
        {"&Aborta", "", "&Abort"},
        {"&Retry", "", "&Retry"},
        {"&Ignore", "", "&Ignore"},
        {"&All", "", "&All"},
        {"&Help", "", "&Help"},
        {"N&o to All", "", "N&o to All"},
        {"Yes to &All", "", "Yes to &All"},
    }};
    // at() throws std::out_of_range for an item past the 15 entries instead of reading outside the
    // table.
    return table.at(static_cast<size_t>(item)).in(language);
}

QString MsgCaption(ui::MsgIcon icon) {
    // Without the data module the language is 1, which TsiLangTexts::in reads as Portuguese.
    const int language = DataModule_Library ? DataModule_Library->siLangDispatcher_Main.ActiveLanguage() : 1;
    switch (icon) {
    case ui::MsgIcon::Warning: return MsgText(MsgItem::Warning, language);
    case ui::MsgIcon::Error: return MsgText(MsgItem::Error, language);
    case ui::MsgIcon::Information: return MsgText(MsgItem::Information, language);
    case ui::MsgIcon::Question: return MsgText(MsgItem::Confirm, language);
    case ui::MsgIcon::None: break;
    }
    // MsgIcon::None gets an empty caption.
    return {};
}

QString MsgButtonText(int answer) {
    const int language = DataModule_Library ? DataModule_Library->siLangDispatcher_Main.ActiveLanguage() : 1;
    switch (answer) {
    case ui::mrOk: return MsgText(MsgItem::OK, language);
    case ui::mrCancel: return MsgText(MsgItem::Cancel, language);
    case ui::mrAbort: return MsgText(MsgItem::Abort, language);
    case ui::mrRetry: return MsgText(MsgItem::Retry, language);
    case ui::mrIgnore: return MsgText(MsgItem::Ignore, language);
    case ui::mrYes: return MsgText(MsgItem::Yes, language);
    case ui::mrNo: return MsgText(MsgItem::No, language);
    }
    // Any other answer gets an empty text.
    return {};
}

int MessageDlg(const QString& text, ui::MsgIcon icon, ui::MsgButtons buttons) {
    // Only the caption is translated here; the result is whatever the message box returns.
    return ui::dialogs().MessageBox(text, MsgCaption(icon), icon, buttons);
}
