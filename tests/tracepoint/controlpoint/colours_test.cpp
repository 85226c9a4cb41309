#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace pontocontrole;

constexpr QColor fundo(10, 20, 30);
constexpr QColor texto(200, 100, 50);

const QPalette::ColorRole todos[] = {QPalette::Window,     QPalette::Base, QPalette::Button,
                                     QPalette::WindowText, QPalette::Text, QPalette::ButtonText};

// Each helper sets exactly its roles, in every colour group, and leaves the rest
// as the widget had them: a panel's helper that set an editor's roles would
// repaint every editor inside the panel.
TEST(ControlPointColours, EachHelperSetsOnlyItsRoles) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> pinta;
        std::set<QPalette::ColorRole> deFundo, deTexto;
        bool preenche;
    };
    const Caso casos[] = {
        {"pintaFonte", [](QWidget* w) { pintaFonte(w, texto); }, {}, {QPalette::WindowText}, false},
        {"pintaJanela",
         [](QWidget* w) { pintaJanela(w, fundo, texto); },
         {QPalette::Window},
         {QPalette::WindowText},
         true},
        {"pintaFundo", [](QWidget* w) { pintaFundo(w, fundo); }, {QPalette::Window, QPalette::Base}, {}, true},
        {"pintaFundoEFonte",
         [](QWidget* w) { pintaFundoEFonte(w, fundo, texto); },
         {QPalette::Window, QPalette::Base},
         {QPalette::WindowText, QPalette::Text},
         true},
        {"pintaFundoFonteEBotao",
         [](QWidget* w) { pintaFundoFonteEBotao(w, fundo, texto); },
         {QPalette::Window, QPalette::Base, QPalette::Button},
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QLabel painel;
        auto* campo = new QLineEdit(&painel);
        const QPalette antes = painel.palette();
        const QPalette campoAntes = campo->palette();
        c.pinta(&painel);
        EXPECT_EQ(painel.autoFillBackground(), c.preenche);
        for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (auto papel : todos) {
                const QColor esperado = c.deFundo.count(papel)   ? fundo
                                        : c.deTexto.count(papel) ? texto
                                                                 : antes.color(grupo, papel);
                EXPECT_EQ(painel.palette().color(grupo, papel), esperado) << grupo << " " << papel;
                // what the panel sets, the editor inside it takes; nothing else
                const QColor herdado =
                    c.deFundo.count(papel) || c.deTexto.count(papel) ? esperado : campoAntes.color(grupo, papel);
                EXPECT_EQ(campo->palette().color(grupo, papel), herdado) << "editor " << grupo << " " << papel;
            }
    }
}

// The helpers that run at every step skip a colour the widget already holds,
// but not one it only inherits: that widget still needs its own palette and fill.
TEST(ControlPointColours, InheritedColourIsStillSet) {
    QLabel painel;
    auto* campo = new QLabel(&painel);
    pintaFundo(&painel, fundo);
    pintaFonte(&painel, texto);
    ASSERT_EQ(campo->palette().color(QPalette::Window), fundo);
    EXPECT_FALSE(campo->testAttribute(Qt::WA_SetPalette));
    pintaFundo(campo, fundo);
    pintaFonte(campo, texto);
    EXPECT_TRUE(campo->testAttribute(Qt::WA_SetPalette)) << "an inherited colour is set on the widget itself";
    EXPECT_TRUE(campo->autoFillBackground());
}

}  // namespace
