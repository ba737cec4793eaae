#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "reconciliation_fixture.h"
#include "support/ecran_essai.h"
#include "sync/stock_ecarts_screen.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

using Service = StockReconciliationService;

// The window, with the dialog open over it painted at its centre.
void capturerEcarts(QWidget* fenetre, const QString& nom, QWidget* dialogue = nullptr) {
  capturerImage([=] { return imageAvec(fenetre, dialogue, 0, PlaceDessus::Centre); },
                QStringLiteral("stock_ecarts_") + nom);
}

class EcranEcarts : public ReconciliationTest {
 protected:
  void SetUp() override {
    ReconciliationTest::SetUp();
    if (HasFatalFailure()) return;
    PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  }
  void TearDown() override {
    theme::appliquer(false);
    ReconciliationTest::TearDown();
  }
  // Ananas 12 against 10.5, Banane 3 against 3.4, and a long-named product 7 against 5.
  void troisEcarts() {
    local({.barcode = "A", .report = 12, .nom = "Ananas"});
    local({.barcode = "B", .report = 3, .nom = "Banane"});
    local({.barcode = "C",
           .report = 7,
           .nom = "Cacao en poudre extra fin, sachet familial de cinq cents grammes pour la pâtisserie, les "
                  "boissons chaudes du matin et les gâteaux des grandes fêtes de famille, vendu à l'unité ou "
                  "par carton de douze sachets dans toutes les succursales de Kinshasa, Goma et Lubumbashi"});
    fiches({{"A", 10.5}, {"B", "3.4"}, {"C", 5}});
    ASSERT_TRUE(reconcilier());
    ASSERT_EQ(Service::ecarts(), 3);
  }
  StockEcartsScreen* ouvrir(Navigateur& nav) {
    nav.resize(900, 640);
    nav.show();
    auto* e = new StockEcartsScreen;
    nav.push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    return e;
  }
  template <typename T>
  static T* enfant(QWidget* e, const QString& nom) {
    return e->findChild<T*>(nom);
  }
  static QString texte(QWidget* e, const QString& nom) { return enfant<QLabel>(e, nom)->text(); }
  // Opens the dialog with the button, then ends it with the dialog's button (or closes it).
  static void repondreDialogue(QWidget* e, const QString& bouton, const QString& dialogue,
                               const QString& choix, QWidget* capture = nullptr,
                               const QString& nomCapture = {}) {
    QTest::mouseClick(enfant<QPushButton>(e, bouton), Qt::LeftButton);
    QDialog* d = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte(dialogue)) != nullptr; }))
        << dialogue.toStdString();
    if (capture) capturerEcarts(capture, nomCapture, d);
    if (choix.isEmpty())
      d->close();
    else
      QTest::mouseClick(d->findChild<QPushButton*>(choix), Qt::LeftButton);
  }
};

TEST_F(EcranEcarts, AucunEcart) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    StockEcartsScreen* e = ouvrir(nav);
    EXPECT_EQ(texte(e, "notice"),
              QStringLiteral("Aucun écart : le stock calculé sur cet appareil est identique au serveur."));
    EXPECT_FALSE(enfant<QWidget>(e, "barreDecisions")->isVisible());
    EXPECT_TRUE(e->findChildren<QCheckBox*>().isEmpty());
    capturerEcarts(&nav, QStringLiteral("aucun"));
  }
}

TEST_F(EcranEcarts, ListeCochesEtAffichage) {
  troisEcarts();
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    StockEcartsScreen* e = ouvrir(nav);
    EXPECT_TRUE(texte(e, "notice").startsWith(QStringLiteral("3 produit(s) dont la quantité calculée ici")));
    QStringList ordre;
    for (const Row& r : e->lignes()) ordre << r.value("barcode").toString();
    EXPECT_EQ(ordre, (QStringList{"A", "B", "C"})) << "by product name";

    auto* a = enfant<QLabel>(e, "detail_A");
    EXPECT_EQ(a->text(), QStringLiteral("Code A · Local 12 · Serveur 10,5 · Écart +1,5"));
    EXPECT_EQ(a->property("role").toString(), QStringLiteral("attention"));
    auto* b = enfant<QLabel>(e, "detail_B");
    EXPECT_EQ(b->text(), QStringLiteral("Code B · Local 3 · Serveur 3,4 · Écart -0,4"));
    EXPECT_EQ(b->property("role").toString(), QStringLiteral("discret"));
    EXPECT_NE(a->palette().color(QPalette::WindowText), b->palette().color(QPalette::WindowText));

    EXPECT_EQ(enfant<QPushButton>(e, "prendreServeur")->text(), QStringLiteral("Prendre le serveur (tout)"));
    EXPECT_EQ(enfant<QPushButton>(e, "garderLocal")->text(), QStringLiteral("Garder mon calcul (tout)"));
    enfant<QCheckBox>(e, "coche_B")->click();
    EXPECT_EQ(e->selection(), QSet<QString>{"B"});
    EXPECT_EQ(enfant<QPushButton>(e, "prendreServeur")->text(), QStringLiteral("Prendre le serveur (1)"));
    EXPECT_EQ(enfant<QPushButton>(e, "garderLocal")->text(), QStringLiteral("Garder mon calcul (1)"));
    capturerEcarts(&nav, QStringLiteral("liste"));
    enfant<QCheckBox>(e, "coche_B")->click();
    EXPECT_TRUE(e->selection().isEmpty());
  }
}

TEST_F(EcranEcarts, GarderLaSelectionApresConfirmation) {
  troisEcarts();
  Navigateur nav;
  StockEcartsScreen* e = ouvrir(nav);
  enfant<QCheckBox>(e, "coche_C")->click();

  // Closed, then cancelled: nothing happens.
  repondreDialogue(e, "garderLocal", "dialogueGarder", {});
  repondreDialogue(e, "garderLocal", "dialogueGarder", "annuler");
  laisserPasserTempsReel(50);  // a change, were one made, would be written meanwhile
  EXPECT_EQ(e->lignes().size(), 3);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire'"), 0);

  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QTest::mouseClick(enfant<QPushButton>(e, "garderLocal"), Qt::LeftButton);
    QDialog* d = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte("dialogueGarder")) != nullptr; }));
    EXPECT_TRUE(d->findChild<QLabel*>("texte")->text().startsWith(
        QStringLiteral("Pour 1 produit(s), la quantité calculée sur cet appareil devient la référence")));
    capturerEcarts(&nav, QStringLiteral("confirmation_garder"), d);
    if (!sombre) d->reject();
  }
  QTest::mouseClick(fenetreOuverte("dialogueGarder")->findChild<QPushButton*>("confirmer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return e->lignes().size() == 2 && !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("1 produit(s) : votre calcul devient la référence (envoi en cours)."));
  EXPECT_EQ(entier("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire' AND barcode = 'C'"), 1);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire'"), 1)
      << "the ticked one only";
  EXPECT_TRUE(e->selection().isEmpty()) << "a product no longer listed leaves the selection";
  EXPECT_EQ(enfant<QPushButton>(e, "garderLocal")->text(), QStringLiteral("Garder mon calcul (tout)"));
}

TEST_F(EcranEcarts, PrendreLeServeurSurToutEtServeurInjoignable) {
  troisEcarts();
  Navigateur nav;
  StockEcartsScreen* e = ouvrir(nav);

  repondre(QStringLiteral("get_produits"), "<html>503</html>");
  repondreDialogue(e, "prendreServeur", "dialoguePrendre", "confirmer", &nav, "confirmation_prendre");
  ASSERT_TRUE(attendreQue([&] { return !e->occupe() && !Avis::dernier().isEmpty(); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Serveur injoignable : réessayez avec une connexion."));
  EXPECT_EQ(e->lignes().size(), 3) << "the gaps stay listed";
  serveurEssai().effacerComportements();

  repondreDialogue(e, "prendreServeur", "dialoguePrendre", "confirmer");
  ASSERT_TRUE(attendreQue([&] { return e->lignes().isEmpty() && !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("3 produit(s) aligné(s) sur le serveur."));
  EXPECT_DOUBLE_EQ(qteProduit("A"), 10.5);
  EXPECT_FALSE(enfant<QWidget>(e, "barreDecisions")->isVisible());
}

TEST_F(EcranEcarts, PlusTardRecalculEtSelectionPerdueAuRechargement) {
  troisEcarts();
  Navigateur nav;
  StockEcartsScreen* e = ouvrir(nav);
  enfant<QCheckBox>(e, "coche_A")->click();
  enfant<QCheckBox>(e, "coche_B")->click();
  repondreDialogue(e, "plusTard", "dialogueRetirer", "confirmer", &nav, "confirmation_retirer");
  ASSERT_TRUE(attendreQue([&] { return e->lignes().size() == 1 && !e->occupe(); }));
  EXPECT_TRUE(e->selection().isEmpty());
  EXPECT_EQ(Service::ecarts(), 1);

  // The comparison brings them back; a ticked product gone at the next load leaves the selection.
  QTest::mouseClick(enfant<QToolButton>(e, "recalculer"), Qt::LeftButton);
  EXPECT_FALSE(enfant<QToolButton>(e, "recalculer")->isEnabled());
  ASSERT_TRUE(attendreQue([&] { return e->lignes().size() == 3 && !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), Service::dernierMessage());
  enfant<QCheckBox>(e, "coche_A")->click();
  base().execute(QStringLiteral("DELETE FROM stock_ecarts WHERE barcode = 'A'"));
  attendre(e->_charger());
  EXPECT_TRUE(e->selection().isEmpty());

  // A comparison already under way elsewhere is refused and reported as unreachable.
  serveurEssai().setComportement(kCheminImportEssai, {.delaiMs = 300, .fois = 1});
  auto enCours = Service::reconcilier();
  QTest::mouseClick(enfant<QToolButton>(e, "recalculer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Serveur injoignable : réessayez avec une connexion."));
  EXPECT_TRUE(attendre(std::move(enCours)));
}

TEST_F(EcranEcarts, UnUtilisateurVoitMaisNeDecidePas) {
  troisEcarts();
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  Navigateur nav;
  StockEcartsScreen* e = ouvrir(nav);
  for (const char* b : {"plusTard", "prendreServeur", "garderLocal"})
    EXPECT_FALSE(enfant<QPushButton>(e, b)->isEnabled()) << b;
  EXPECT_TRUE(enfant<QToolButton>(e, "recalculer")->isEnabled());
  attendre(e->_garder());
  attendre(e->_plusTard());
  EXPECT_EQ(fenetreOuverte("dialogueGarder"), nullptr);
  EXPECT_EQ(fenetreOuverte("dialogueRetirer"), nullptr);
  EXPECT_EQ(Service::ecarts(), 3);
}

}  // namespace
