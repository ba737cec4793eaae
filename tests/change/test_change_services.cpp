#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/filtre_periode.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/aide_pdf.h"
#include "secteurs/change/change_services_page.h"
#include "secteurs/change/dashboard_mobile_money.h"
#include "secteurs/change/historique_operations_change.h"
#include "secteurs/change/raccordement_change.h"
#include "secteurs/change/rapport_operations_change.h"
#include "secteurs/change/services_change.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace testChangeServices {

namespace {

// Builds a pair as the service receives it. A null operation or rate type leaves the key out of
// the map altogether, which is how the tests describe a pair without one.
QVariantMap paireDevises(const char* prov, const char* rest, double achat, double vente,
                         const char* operation, const char* type) {
  QVariantMap p{{QStringLiteral("provenance"), QString::fromLatin1(prov)},
                {QStringLiteral("restituer"), QString::fromLatin1(rest)},
                {QStringLiteral("taux_achat"), achat},
                {QStringLiteral("taux_vente"), vente}};
  if (operation) p.insert(QStringLiteral("operation"), QString::fromLatin1(operation));
  if (type) p.insert(QStringLiteral("type_taux"), QString::fromLatin1(type));
  return p;
}

// The rate type picks the rate, the operation says how to use it, and the profit is the gap
// between the results at both rates. USD to FC at 2800/2850: 100 x 2800 = 280000 and 100 x 50 =
// 5000. FC to USD at the sale rate: 285000 / 2850 = 100, and 285000 / 2800 - 100 is the margin.
// The gap is taken without its sign, so 2 USD at 2850/2800 still gives 100.
TEST(ServicesChangeCalculs, AmountHandedBackAndProfitOfEveryKindOfPair) {
  const struct {
    QVariantMap paire;
    double recu, remis, profit;
  } cas[] = {
      {paireDevises("USD", "FC", 2800, 2850, "multiplier", "achat"), 100, 280000, 5000},
      {paireDevises("FC", "USD", 2800, 2850, "diviser", "vente"), 285000, 100, 285000.0 / 2800 - 100},
      // Missing operation and rate type: multiplying at the purchase rate.
      {paireDevises("USD", "FC", 2500, 2500, nullptr, nullptr), 10, 25000, 0},
      {paireDevises("USD", "FC", 2500, 2500, "diviser", "achat"), 10, 0.004, 0},
      // A dividing rate of 0 hands back nothing; the margin keeps only the other quotient.
      {paireDevises("FC", "USD", 0, 2000, "diviser", "achat"), 4000, 0, 2},
      // A sale rate under the purchase rate still gives a positive margin.
      {paireDevises("USD", "FC", 2850, 2800, "multiplier", "vente"), 2, 5600, 100},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.paire.value(QStringLiteral("provenance")).toString().toStdString() + " " +
                 std::to_string(c.recu));
    EXPECT_DOUBLE_EQ(ServicesChange::montantRemis(c.paire, c.recu), c.remis);
    EXPECT_DOUBLE_EQ(ServicesChange::profit(c.paire, c.recu), c.profit);
  }
  // Checks the dividing margin against a written-out decimal, since the table's expected value
  // uses the same formula as the code would.
  EXPECT_NEAR(ServicesChange::profit(paireDevises("FC", "USD", 2800, 2850, "diviser", "vente"), 285000),
              1.785714, 1e-6);
  // Amounts are read as people type them: spaces around or between the digits are dropped and a
  // comma marks the decimals. Text with two points is refused and quoted back under the field's
  // name.
  EXPECT_DOUBLE_EQ(*ServicesChange::lireMontant(QStringLiteral(" 1,5 ")), 1.5);
  EXPECT_DOUBLE_EQ(*ServicesChange::lireMontant(QStringLiteral("5 000 000")), 5000000);
  EXPECT_EQ(ServicesChange::lireMontant(QStringLiteral("1.2.3")).refus,
            QStringLiteral("Montant reçu : « 1.2.3 » n'est pas un nombre."));
}

// The first six cases break two fields at once, so the expected text also fixes the order of the
// checks: currencies, operation, rate type, purchase rate, sale rate. Clearing both currencies,
// for instance, must name the one received.
TEST(ServicesChangeCalculs, APairEntryIsRefusedAtItsFirstFault) {
  // Both rates are text as typed in the form, and "2,5" is accepted. The leading 0 is the id,
  // meaning a new pair.
  ServicesChange::SaisiePaire bonne{0, "USD", "FC", "multiplier", "achat", "2800", "2,5"};
  EXPECT_EQ(ServicesChange::refusSaisie(bonne), QString());
  const struct {
    std::function<void(ServicesChange::SaisiePaire&)> gater;
    const char* refus;
  } cas[] = {
      {[](auto& s) { s.provenance.clear(), s.restituer.clear(); }, "Sélectionnez la devise de provenance"},
      {[](auto& s) { s.restituer.clear(), s.operation.clear(); }, "Sélectionnez la devise à restituer"},
      {[](auto& s) { s.restituer = "USD", s.operation.clear(); },
       "La devise de provenance et celle restituée doivent être différentes"},
      {[](auto& s) { s.operation.clear(), s.typeTaux.clear(); },
       "Choisissez l'opération (Multiplier ou Diviser)"},
      {[](auto& s) { s.typeTaux.clear(), s.tauxAchat.clear(); },
       "Choisissez le type de taux (Achat ou Vente)"},
      {[](auto& s) { s.tauxAchat = "0,0", s.tauxVente = "x"; },
       "Taux d'achat invalide — Taux d'achat : un taux doit être supérieur à 0."},
      {[](auto& s) { s.tauxAchat = "1.2.3"; },
       "Taux d'achat invalide — Taux d'achat : « 1.2.3 » n'est pas un nombre."},
      {[](auto& s) { s.tauxAchat = "28OO"; },
       "Taux d'achat invalide — Taux d'achat : « 28OO » n'est pas un nombre."},
      {[](auto& s) { s.tauxAchat = "-2800"; },
       "Taux d'achat invalide — Taux d'achat : un taux doit être supérieur à 0."},
      {[](auto& s) { s.tauxVente = "0"; },
       "Taux de vente invalide — Taux de vente : un taux doit être supérieur à 0."},
      {[](auto& s) { s.tauxVente = ""; }, "Taux de vente invalide — Taux de vente : montant requis."},
      // "2.750" beside 2 850: two thousand seven hundred and fifty, or 2,75? Asked to be written plainly.
      {[](auto& s) { s.tauxAchat = "2.750"; },
       "Taux d'achat invalide — Taux d'achat : « 2.750 » est ambigu, écrivez 1000 ou 1 000 pour mille, 1,5 "
       "pour un et demi."},
  };
  for (const auto& c : cas) {
    // Each case damages its own copy, so no fault carries over to the next one.
    ServicesChange::SaisiePaire s = bonne;
    c.gater(s);
    EXPECT_EQ(ServicesChange::refusSaisie(s), QString::fromUtf8(c.refus));
  }
}

// A desk buys below what it sells at: a buying rate above the selling rate is asked about, never refused.
TEST(ServicesChangeCalculs, UnTauxDAchatAuDessusDuTauxDeVenteEstDemande) {
  // The comparison is strict and made on numbers: 2850 against 2850 asks nothing, while "2 900,5"
  // is read as 2900.5 and does. A rate that cannot be read asks nothing either; refusing it is
  // refusSaisie's part.
  const struct {
    const char* achat;
    const char* vente;
    bool demande;
  } cas[] = {{"2800", "2850", false},
             {"2850", "2850", false},
             {"2900", "2850", true},
             {"2 900,5", "2 850", true},
             {"x", "2850", false}};
  for (const auto& c : cas) {
    const ServicesChange::SaisiePaire s{0, "USD", "FC", "multiplier", "achat", c.achat, c.vente};
    EXPECT_EQ(!ServicesChange::avisTaux(s).isEmpty(), c.demande) << c.achat << " / " << c.vente;
  }
  // The question shows the rates regrouped with a narrow no-break space (U+202F), not as they were
  // typed.
  EXPECT_EQ(ServicesChange::avisTaux({0, "USD", "FC", "multiplier", "achat", "2900", "2850"}),
            QStringLiteral("Le taux d'achat (2\u202F900) dépasse le taux de vente (2\u202F850) : le bureau "
                           "achèterait plus cher qu'il ne vend. Enregistrer quand même ?"));
}

// Cashier Awa of firm M1 at branch S1 on 20 March 2024, 11:00; the firm's currencies EUR, FC, USD.
class ChangeServicesTest : public TestDonnees {
 protected:
  // Signs the cashier in through preferences and freezes the clock, which is what lets the tests
  // expect exact dates and identifiers that start with 20240320110000.
  void SetUp() override {
    TestDonnees::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "email=awa@exemple.cd", "nom=Awa", "role=Admin",
                       "internet_only=non", "gestion_solde_caisse=oui"});
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    ouvrirBasePrete();
    // Inserted out of order on purpose of nothing but the sort: the page lists them as EUR, FC,
    // USD, so the combo box indexes used below are 0, 1 and 2.
    for (const char* d : {"USD", "FC", "EUR"})
      base().execute(QStringLiteral("INSERT INTO devises (devise, idm, status) VALUES (?, 'M1', '0')"),
                     {QString::fromLatin1(d)});
  }
  // The window goes first, so that its pages are destroyed while the database and the frozen clock
  // are still in place.
  void TearDown() override {
    _fenetre.reset();
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // Saves on the device's own database (the false) and returns the message, which tells a success
  // from a refusal.
  static QString sauver(ServicesChange::SaisiePaire s) {
    return attendre(ServicesChange::enregistrerPaire(s, false)).message;
  }
  // A valid pair at 2800/2850, multiplying at the purchase rate. Id 0 adds a pair; another id
  // edits that row.
  static ServicesChange::SaisiePaire saisie(const char* prov, const char* rest, qint64 id = 0) {
    return {id, QString::fromLatin1(prov), QString::fromLatin1(rest), "multiplier", "achat", "2800", "2850"};
  }
  static Rows lignes(const QString& sql) { return base().rawQuery(sql); }

  // Opens the page in a new window and returns it loaded, or null when the page could not be made.
  // The window owns the page, so the pointer dies with _fenetre. The pages have to be connected
  // before push() looks one up by name. The checks are EXPECTs because a fatal assertion cannot be
  // used in a function that returns a value.
  ChangeServicesPage* ouvrir() {
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(720, 820);
    raccorderChange();
    auto* e = qobject_cast<ChangeServicesPage*>(_fenetre->push(QStringLiteral("ChangeServicesPage")));
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    epuiserEvenements();
    return e;
  }
  // Finds a dialog by name whether it is shown or hidden; null means it no longer exists, which
  // the tests wait for after a close.
  QDialog* feuille(const char* nom) { return _fenetre->findChild<QDialog*>(QString::fromLatin1(nom)); }
  // Hands over a function and not a finished image, so the window and the dialogs visible at that
  // moment can be drawn afresh.
  void capturer(const QString& nom) {
    const auto image = [this] {
      QList<QWidget*> ouverts;
      for (auto* d : _fenetre->findChildren<QDialog*>())
        if (d->isVisible()) ouverts << d;
      return imageAvec(_fenetre.get(), ouverts);
    };
    capturerImageDeuxThemes(image, QStringLiteral("change_services_") + nom);
  }

  void capturerAccueil() { capturerDeuxThemes(_fenetre.get(), QStringLiteral("change_accueil")); }

  // Owns the window and, through it, the pages and sheets the tests point to. Replacing or
  // resetting it makes those pointers invalid.
  std::unique_ptr<Navigateur> _fenetre;
};

// The rule is judged by direction and branch: USD to FC is refused a second time, while FC to USD,
// and USD to FC at branch S2, are accepted.
TEST_F(ChangeServicesTest, OneLivePairPerDirectionAndBranchTheEditedOneExcluded) {
  EXPECT_EQ(sauver(saisie("USD", "FC")), QStringLiteral("Service change ajouté"));
  EXPECT_EQ(sauver(saisie("USD", "FC")), QStringLiteral("Ce couple de devises existe déjà"));
  EXPECT_EQ(sauver(saisie("FC", "USD")), QStringLiteral("Service change ajouté"));
  pref("idsuc", QStringLiteral("S2"));
  EXPECT_EQ(sauver(saisie("USD", "FC")), QStringLiteral("Service change ajouté"));
  pref("idsuc", QStringLiteral("S1"));

  // Ordered by id, so index 0 is USD to FC and index 1 is FC to USD.
  const Rows s1 = lignes(QStringLiteral("SELECT * FROM produits_change WHERE id_suc = 'S1' ORDER BY id"));
  ASSERT_EQ(s1.size(), 2);
  const qint64 usdFc = s1[0].value(QStringLiteral("id")).toLongLong();
  // Its own row does not count; another one does.
  auto edition = saisie("USD", "FC", usdFc);
  // Typed with a comma, it must be stored as the number 2.5.
  edition.tauxVente = QStringLiteral("2,5");
  EXPECT_EQ(sauver(edition), QStringLiteral("Service change modifié"));
  // Edits the FC to USD row into USD to FC, which the first row already holds, so the check has to
  // see that other row.
  EXPECT_EQ(sauver(saisie("USD", "FC", s1[1].value(QStringLiteral("id")).toLongLong())),
            QStringLiteral("Ce couple de devises existe déjà"));
  const QVariantMap modifiee =
      lignes(QStringLiteral("SELECT * FROM produits_change WHERE id = %1").arg(usdFc))[0];
  EXPECT_DOUBLE_EQ(modifiee.value(QStringLiteral("taux_vente")).toDouble(), 2.5);
  EXPECT_EQ(modifiee.value(QStringLiteral("etat")).toString(), QStringLiteral("no"));

  // Identifiers made in one frozen second stay distinct and start with that second.
  QSet<QString> ius;
  // Three pairs were inserted and the edit made none, so three identifiers are expected, although
  // the clock never moved between them.
  for (const Row& r : lignes(QStringLiteral("SELECT iu FROM produits_change")))
    ius << r.value("iu").toString();
  EXPECT_EQ(ius.size(), 3);
  for (const QString& iu : ius)
    EXPECT_TRUE(iu.startsWith(QStringLiteral("20240320110000"))) << iu.toStdString();

  // A deleted pair leaves the list and the check.
  attendre(ServicesChange::supprimerPaire(usdFc, false));
  // One pair left at S1: the deleted one is gone, and the S2 pair never shows in this branch's
  // list. The same direction can then be added again.
  const QList<QVariantMap> live = attendre(ServicesChange::chargerPaires(false));
  ASSERT_EQ(live.size(), 1);
  EXPECT_EQ(live[0].value(QStringLiteral("provenance")).toString(), QStringLiteral("FC"));
  EXPECT_EQ(sauver(saisie("USD", "FC")), QStringLiteral("Service change ajouté"));
}

// Walks one page through a delayed search, a form refused twice and a successful edit. The three
// pairs are saved in another order than the one shown, so the list's sort by received currency is
// visible.
TEST_F(ChangeServicesTest, ThePageSearchesAfterAPauseAndARefusedFormStaysOpen) {
  sauver(saisie("USD", "FC"));
  sauver(saisie("FC", "USD"));
  sauver(saisie("EUR", "FC"));
  // Makes the delays follow the frozen clock, so the test decides when the search fires and does
  // not have to wait for it.
  horloge::simulerDelais(true);
  auto* e = ouvrir();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->devises(), (QStringList{"EUR", "FC", "USD"}));
  ASSERT_EQ(e->paires().size(), 3);
  EXPECT_EQ(e->paires()[0].value(QStringLiteral("provenance")).toString(), QStringLiteral("EUR"));
  capturer(QStringLiteral("page"));

  auto* recherche = e->findChild<QLineEdit*>(QStringLiteral("recherche"));
  recherche->setText(QStringLiteral("us"));
  // At 399 ms the list is still whole; one more millisecond reaches the 400 ms pause and the
  // filter applies.
  horloge::avancer(399);
  epuiserEvenements();
  EXPECT_EQ(e->paires().size(), 3);
  horloge::avancer(1);
  epuiserEvenements();
  // "us" in lower case finds USD on either side of a pair: USD to FC and FC to USD remain, EUR to
  // FC does not.
  ASSERT_EQ(e->paires().size(), 2);
  recherche->setText(QStringLiteral("xof"));
  horloge::avancer(400);
  epuiserEvenements();
  EXPECT_TRUE(e->paires().isEmpty());
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("vide"))->text(), QStringLiteral("Aucun résultat"));
  // The search has to be emptied and its pause run out, because the edit further down needs the
  // full list.
  recherche->clear();
  horloge::avancer(400);
  epuiserEvenements();

  // A refused entry keeps the form open with its choices; an unread rate is marked.
  e->ouvrirFormulaire();
  QDialog* f = feuille("formulaireService");
  ASSERT_NE(f, nullptr);
  // A new form proposes no currency, so none can be saved by oversight.
  EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("provenance"))->currentIndex(), -1);
  // Index 2 is USD in both lists, the same currency twice, which the service refuses.
  f->findChild<QComboBox*>(QStringLiteral("provenance"))->setCurrentIndex(2);
  f->findChild<QComboBox*>(QStringLiteral("restituer"))->setCurrentIndex(2);
  capturer(QStringLiteral("formulaire"));
  f->findChild<QPushButton*>(QStringLiteral("valider"))->click();
  epuiserEvenements();
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("La devise de provenance et celle restituée doivent être différentes"));
  // The very same dialog must still be there, not a new one that happens to look alike, and its
  // button must be usable again.
  ASSERT_EQ(feuille("formulaireService"), f);
  EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("provenance"))->currentIndex(), 2);
  EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("valider"))->isEnabled());
  // Corrects the choices and fills the sale rate, so the purchase rate is the one fault left.
  f->findChild<QComboBox*>(QStringLiteral("restituer"))->setCurrentIndex(1);
  for (const char* choix : {"operation", "typeTaux"})
    f->findChild<QComboBox*>(QLatin1String(choix))->setCurrentIndex(0);
  f->findChild<QLineEdit*>(QStringLiteral("tauxVente"))->setText(QStringLiteral("2850"));
  auto* achat = f->findChild<QLineEdit*>(QStringLiteral("tauxAchat"));
  // Typed letters stay in the field and are refused by name, never dropped.
  achat->clear();
  // Real key presses pass through whatever filter the field has, which setText would go round. The
  // third character is the letter O.
  QTest::keyClicks(achat, QStringLiteral("2 8O0"));
  EXPECT_EQ(achat->text(), QStringLiteral("2 8O0"));
  f->findChild<QPushButton*>(QStringLiteral("valider"))->click();
  epuiserEvenements();
  ASSERT_EQ(feuille("formulaireService"), f);
  ASSERT_TRUE(erreurChamp::etiquette(achat));
  EXPECT_EQ(erreurChamp::etiquette(achat)->text(),
            QStringLiteral("Taux d'achat invalide — Taux d'achat : « 2 8O0 » n'est pas un nombre."));
  capturer(QStringLiteral("formulaire_refus"));
  f->close();
  // Waits until the closed form is gone, otherwise the next search by name could return it in
  // place of the edit form.
  ASSERT_TRUE(attendreQue([&] { return feuille("formulaireService") == nullptr; }));

  // Editing fills the form with the pair.
  e->ouvrirFormulaire(e->paires()[1]);
  // Index 1 of the list sorted EUR, FC, USD is the pair FC to USD.
  f = feuille("formulaireService");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("provenance"))->currentText(), QStringLiteral("FC"));
  // The stored number comes back as text with a point and one decimal, so the reader has to accept
  // that writing when the field is left untouched.
  EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("tauxAchat"))->text(), QStringLiteral("2800.0"));
  f->findChild<QLineEdit*>(QStringLiteral("tauxAchat"))->setText(QStringLiteral("2750,5"));
  f->findChild<QPushButton*>(QStringLiteral("valider"))->click();
  EXPECT_TRUE(attendreQue([&] { return feuille("formulaireService") == nullptr; }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Service change modifié"));
  EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
  EXPECT_DOUBLE_EQ(e->paires()[1].value(QStringLiteral("taux_achat")).toDouble(), 2750.5);
}

// "Corriger" leaves the sheet open and writes nothing; "Enregistrer" keeps the rates as typed.
TEST_F(ChangeServicesTest, UnTauxDAchatAuDessusDuTauxDeVenteDemandeAvantDEnregistrer) {
  auto* e = ouvrir();
  ASSERT_NE(e, nullptr);
  e->ouvrirFormulaire();
  QDialog* f = feuille("formulaireService");
  ASSERT_NE(f, nullptr);
  // USD received and FC handed back, with a purchase rate of 2900 above the sale rate of 2850:
  // valid for refusSaisie, but enough to raise the question.
  f->findChild<QComboBox*>(QStringLiteral("provenance"))->setCurrentIndex(2);
  f->findChild<QComboBox*>(QStringLiteral("restituer"))->setCurrentIndex(1);
  for (const char* choix : {"operation", "typeTaux"})
    f->findChild<QComboBox*>(QLatin1String(choix))->setCurrentIndex(0);
  f->findChild<QLineEdit*>(QStringLiteral("tauxAchat"))->setText(QStringLiteral("2900"));
  f->findChild<QLineEdit*>(QStringLiteral("tauxVente"))->setText(QStringLiteral("2850"));
  // A dialog answered is deleted later: the question is the one shown.
  const auto question = [&]() -> QDialog* {
    for (QDialog* d : _fenetre->findChildren<QDialog*>(QStringLiteral("questionTaux")))
      if (d->isVisible()) return d;
    return nullptr;
  };
  // "non" comes first because it leaves the form open for the second round, while "oui" saves and
  // closes it.
  for (const char* reponse : {"non", "oui"}) {
    SCOPED_TRACE(reponse);
    f->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    // Filled in by the waiting condition below; the question appears after the click, not during
    // it.
    QDialog* q = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (q = question()) != nullptr; }));
    q->findChild<QPushButton*>(QLatin1String(reponse))->click();
    if (QLatin1String(reponse) == QLatin1String("non")) {
      // The answered dialog must be hidden before the next round, or its buttons could be taken
      // for those of the new question.
      ASSERT_TRUE(attendreQue([&] { return question() == nullptr; }));
      epuiserEvenements();
      EXPECT_EQ(feuille("formulaireService"), f);
      EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("valider"))->isEnabled());
      EXPECT_TRUE(attendre(ServicesChange::chargerPaires(false)).isEmpty());
    }
  }
  EXPECT_TRUE(attendreQue([&] { return feuille("formulaireService") == nullptr; }));
  const QList<QVariantMap> paires = attendre(ServicesChange::chargerPaires(false));
  ASSERT_EQ(paires.size(), 1);
  EXPECT_DOUBLE_EQ(paires[0].value(QStringLiteral("taux_achat")).toDouble(), 2900);
  EXPECT_DOUBLE_EQ(paires[0].value(QStringLiteral("taux_vente")).toDouble(), 2850);
}

// The operation sheet on the pair USD -> FC (2800 / 2850, multiplying at the purchase rate).
class OperationChangeTest : public ChangeServicesTest {
 protected:
  // The pair goes through the normal save and is read back, so the tests work with the map the
  // list gives, id included. value(0) yields an empty map, not a crash, should the list be empty.
  void SetUp() override {
    ChangeServicesTest::SetUp();
    sauver(saisie("USD", "FC"));
    paire = attendre(ServicesChange::chargerPaires(false)).value(0);
  }
  // Books an operation on the fixture's pair with no phone number. The result holds either a
  // reason in refus or the written row in ligne.
  ServicesChange::Operation operer(double recu, const QString& client = {}) {
    return attendre(ServicesChange::enregistrerOperation(paire, recu, client, QString()));
  }
  // Puts money in Awa's till for one currency, straight into the ledger. The identifier is built
  // from the currency, so a second call for the same one would repeat it.
  static void fonds(double montant, const QString& devise) {
    semis(base()).execute(
        QStringLiteral("INSERT INTO caisse_change (iu, idm, id_suc, caissier_iu, devise, sens, montant, "
                       "type, status) VALUES (?, 'M1', 'S1', 'awa@exemple.cd', ?, 'entree', ?, "
                       "'INITIAL', '0')"),
        {QStringLiteral("F") + devise, devise, montant});
  }
  QVariantMap paire;
};

TEST_F(OperationChangeTest, AnOperationWritesItsRowAndBothMovementsUnderItsIdentifier) {
  // The two operations hand back 280 000 and 2 800 FC, well inside this amount.
  fonds(1000000, QStringLiteral("FC"));
  const auto a = operer(100, QStringLiteral("  Mme Bahati "));
  const auto b = operer(1);
  ASSERT_TRUE(a.refus.isEmpty());
  // Both are made within the same frozen second, so the identifiers cannot rest on the time alone.
  EXPECT_NE(a.ligne.value("iu"), b.ligne.value("iu"));
  const Rows ops = lignes(QStringLiteral("SELECT * FROM operations_changes ORDER BY id"));
  ASSERT_EQ(ops.size(), 2);
  const Row& op = ops[0];
  EXPECT_EQ(op.value("date_operation").toString(), QStringLiteral("2024-03-20 11:00:00"));
  // 100 USD x 2800 = 280000 handed back, and 100 x (2850 - 2800) = 5000 of profit, counted in the
  // currency handed back. The client's name is stored trimmed.
  EXPECT_DOUBLE_EQ(op.value("montant_remis").toDouble(), 280000);
  EXPECT_DOUBLE_EQ(op.value("taux_applique").toDouble(), 2800);
  EXPECT_DOUBLE_EQ(op.value("profit").toDouble(), 5000);
  EXPECT_EQ(op.value("devise_profit").toString(), QStringLiteral("FC"));
  EXPECT_EQ(op.value("client").toString(), QStringLiteral("Mme Bahati"));
  EXPECT_EQ(op.value("tel_client").toString(), QString());
  EXPECT_EQ(op.value("user").toString(), QStringLiteral("awa@exemple.cd"));
  EXPECT_EQ(op.value("etat").toString(), QStringLiteral("no"));
  // The ledger rows carry the operation's iu as their reference; that is the link between the two
  // tables. The second operation's rows have another reference and stay out of this result.
  const Rows caisse = base().rawQuery(
      QStringLiteral("SELECT * FROM caisse_change WHERE reference = ? ORDER BY id"), {op.value("iu")});
  ASSERT_EQ(caisse.size(), 2);
  EXPECT_EQ(caisse[0].value("type").toString(), QStringLiteral("CHANGE_IN"));
  EXPECT_EQ(caisse[0].value("devise").toString(), QStringLiteral("USD"));
  EXPECT_EQ(caisse[0].value("libelle").toString(), QStringLiteral("Change reçu USD → FC"));
  // The ledger keeps the day alone, whereas the operation keeps the time as well.
  EXPECT_EQ(caisse[0].value("date_operation").toString(), QStringLiteral("2024-03-20"));
  EXPECT_EQ(caisse[1].value("type").toString(), QStringLiteral("CHANGE_OUT"));
  EXPECT_EQ(caisse[1].value("sens").toString(), QStringLiteral("sortie"));
  EXPECT_DOUBLE_EQ(caisse[1].value("montant").toDouble(), 280000);
}

// Each refusal is set off alone, and the tables are then read to show that nothing was written.
// The end makes the ledger itself fail.
TEST_F(OperationChangeTest, TheRulesRefuseBeforeAnythingIsWrittenAndALedgerFailureUndoesTheOperation) {
  pref("chg_capital_exige", QStringLiteral("oui"));
  pref("solde_conditionne_sortie", QStringLiteral("oui"));
  // The till is empty too, so both rules could refuse here; the missing capital is the one
  // reported.
  const auto sansCapital = operer(100);
  EXPECT_TRUE(sansCapital.refus.startsWith(QStringLiteral("Aucun capital de départ")))
      << sansCapital.refus.toStdString();
  pref("chg_capital_exige", QStringLiteral("non"));
  // One cent less than the 280 000 FC this exchange has to hand back.
  fonds(279999.99, QStringLiteral("FC"));
  const auto sansFonds = operer(100);
  EXPECT_TRUE(sansFonds.refus.startsWith(QStringLiteral("Fonds insuffisants")))
      << sansFonds.refus.toStdString();
  EXPECT_TRUE(lignes(QStringLiteral("SELECT * FROM operations_changes")).isEmpty());
  // The single row is the money put in by fonds().
  EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM caisse_change")).size(), 1);

  // The trigger makes any ledger insert fail. 1 USD needs 2 800 FC, which the till has, so the
  // error comes from the write and not from a rule. The operation must then be absent as well: it
  // and its movements stand or fall together.
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER panne_caisse BEFORE INSERT ON caisse_change BEGIN SELECT "
                     "RAISE(ABORT, 'disque plein'); END"));
  EXPECT_THROW(operer(1), std::exception);
  EXPECT_TRUE(lignes(QStringLiteral("SELECT * FROM operations_changes")).isEmpty());
}

TEST_F(OperationChangeTest, TheGainRuleKeepsLocalCurrencyProfitsOutOfTheRecord) {
  pref("chg_gain_hors_journal", QStringLiteral("oui"));
  // Divides at the sale rate, so 285000 / 2850 = 100 USD are handed back.
  ServicesChange::SaisiePaire s{0, "FC", "USD", "diviser", "vente", "2800", "2850"};
  sauver(s);
  // Sorted by received currency, the new FC pair comes ahead of the fixture's USD pair.
  const QVariantMap fcUsd = attendre(ServicesChange::chargerPaires(false)).value(0);
  const auto fc = attendre(ServicesChange::enregistrerOperation(fcUsd, 285000, {}, {}));
  const auto usd = operer(100);
  EXPECT_DOUBLE_EQ(fc.ligne.value("montant_remis").toDouble(), 100);
  // With the rule on, the exchange that received FC stores a profit of 0, though its margin works
  // out at about 1.79. The USD to FC exchange keeps its 5000, and the amount handed back is
  // unaffected.
  EXPECT_DOUBLE_EQ(fc.ligne.value("profit").toDouble(), 0);
  EXPECT_DOUBLE_EQ(usd.ligne.value("profit").toDouble(), 5000);
}

// Runs the whole sheet once for each role: live figures, refused amounts, then the client sheet
// and its cancel button.
TEST_F(OperationChangeTest, TheSheetShowsTheProfitToAnAdminOnly) {
  for (const char* role : {"Admin", "User"}) {
    SCOPED_TRACE(role);
    pref("role", QString::fromLatin1(role));
    auto* e = ouvrir();
    ASSERT_NE(e, nullptr);
    e->ouvrirOperation(e->paires().value(0));
    QDialog* f = feuille("feuilleOperation");
    ASSERT_NE(f, nullptr);
    f->findChild<QLineEdit*>(QStringLiteral("montantRecu"))->setText(QStringLiteral("100"));
    // Thousands are grouped with U+202F, turned into a plain space here so the expected text can
    // be read; the no-break space before the currency stays.
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("montantARemettre"))->text().replace(QChar(0x202F), ' '),
              QStringLiteral("280 000,00\u00a0FC"));
    auto* benefice = f->findChild<QLabel*>(QStringLiteral("benefice"));
    // For a User the label does not exist at all; it is not merely hidden.
    EXPECT_EQ(benefice != nullptr, role == std::string("Admin"));
    if (benefice) {
      EXPECT_EQ(benefice->text().replace(QChar(0x202F), ' '), QStringLiteral("5 000,00\u00a0FC"));
      capturer(QStringLiteral("operation"));
    }
    f->findChild<QLineEdit*>(QStringLiteral("montantRecu"))->setText(QStringLiteral("1.2.3"));
    // An amount that cannot be read sets the figure back to zero, so the 280 000 of the entry
    // before does not linger beside it.
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("montantARemettre"))->text(),
              QStringLiteral("0,00\u00a0FC"));
    // Each refusal gives its own reason after the same opening, and the client sheet must not have
    // opened.
    for (const auto& [texte, raison] : {std::pair{"1.2.3", "Montant reçu : « 1.2.3 » n'est pas un nombre."},
                                        std::pair{"0", "Montant reçu : le montant doit dépasser zéro."}}) {
      f->findChild<QLineEdit*>(QStringLiteral("montantRecu"))->setText(QString::fromUtf8(texte));
      f->findChild<QPushButton*>(QStringLiteral("valider"))->click();
      EXPECT_EQ(BarreMessage::dernier(),
                QString::fromUtf8("Saisissez un montant valide — ") + QString::fromUtf8(raison));
      EXPECT_EQ(feuille("informationsClient"), nullptr);
    }
    f->findChild<QLineEdit*>(QStringLiteral("montantRecu"))->setText(QStringLiteral("2,5"));
    f->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    QDialog* client = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (client = feuille("informationsClient")) != nullptr; }));
    if (benefice) capturer(QStringLiteral("client"));
    // Cancelling the client sheet leads back to the operation, which is still open with nothing
    // booked.
    client->findChild<QPushButton*>(QStringLiteral("annulerClient"))->click();
    epuiserEvenements();
    EXPECT_NE(feuille("feuilleOperation"), nullptr);
    f->close();
    // The next role needs a page built after its preference is set.
    _fenetre.reset();
  }
}

TEST_F(ChangeServicesTest, EachHomeTileReachesItsPageAndTheLedgerIsSwitchedOnOnce) {
  raccorderChange();
  // SetUp had stored "oui"; the key is removed so that the home has to write it by itself.
  PreferencesStore::instance().remove(QStringLiteral("gestion_solde_caisse"));
  // The number is the depth expected after the click: 1 where the page takes the home's place, 2
  // where it is put on top of it.
  const struct {
    const char* tuile;
    const char* page;
    int profondeur;
  } cas[] = {{"tuile_services", "ChangeServicesPage", 1},
             {"tuile_devises", "DevisesPage", 1},
             {"tuile_solde", "SoldeCaisseChangePage", 2},
             {"tuile_transactions", "TransactionMobileMoneyScreen", 2}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tuile);
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(720, 820);
    _fenetre->replaceAll(QStringLiteral("DashboardMobileMoney"));
    _fenetre->show();
    EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("gestion_solde_caisse")),
              QStringLiteral("oui"));
    // The home is captured for the first case alone, as it looks the same for each tile.
    if (c.profondeur == 1 && std::string(c.page) == "ChangeServicesPage") capturerAccueil();
    auto* tuile = _fenetre->courant()->findChild<QPushButton*>(QString::fromLatin1(c.tuile));
    ASSERT_NE(tuile, nullptr);
    tuile->click();
    epuiserEvenements();
    EXPECT_EQ(_fenetre->courant()->objectName(), QString::fromLatin1(c.page));
    EXPECT_EQ(_fenetre->profondeur(), c.profondeur);
    // Of the four, the services page alone takes this branch. It had replaced the home, so its
    // back button has to bring the home back as a single page and not just remove itself.
    if (auto* page = qobject_cast<ChangeServicesPage*>(_fenetre->courant())) {
      attendreQue([&] { return page->charge(); });
      page->findChild<QToolButton*>(QStringLiteral("retour"))->click();
      epuiserEvenements();
      EXPECT_EQ(_fenetre->courant()->objectName(), QStringLiteral("DashboardMobileMoney"));
      EXPECT_EQ(_fenetre->profondeur(), 1);
    }
  }
  // A choice already made is kept.
  pref("gestion_solde_caisse", QStringLiteral("non"));
  // Building the home is enough to run its switch, so no window is needed to show that "non"
  // survives.
  DashboardMobileMoney accueil;
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("gestion_solde_caisse")),
            QStringLiteral("non"));
  // A User has no mobile-money transactions tile.
  pref("role", QStringLiteral("User"));
  DashboardMobileMoney utilisateur;
  EXPECT_EQ(utilisateur.findChild<QPushButton*>(QStringLiteral("tuile_transactions")), nullptr);

  // The home's menu leads to the settings and signs out, as every sector home does.
  Pages::enregistrer(QStringLiteral("ProfileScreen"), [](const QVariantMap&) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ProfileScreen"));
    return w;
  });
  _fenetre = std::make_unique<Navigateur>();
  _fenetre->resize(720, 820);
  _fenetre->replaceAll(QStringLiteral("DashboardMobileMoney"));
  _fenetre->show();
  auto* accueilMenu = qobject_cast<DashboardMobileMoney*>(_fenetre->courant());
  ASSERT_NE(accueilMenu, nullptr);
  ASSERT_NE(accueilMenu->findChild<QToolButton*>(QStringLiteral("menuChange")), nullptr);
  capturerAccueil();
  QMenu* m = accueilMenu->ouvrirMenu();
  QStringList cles;
  // Entries are recognised by the key kept in their data, not by their visible label.
  for (QAction* a : m->actions()) cles << a->data().toString();
  EXPECT_TRUE(cles.contains(QStringLiteral("profil")));
  EXPECT_TRUE(cles.contains(QStringLiteral("logout")));
  // The profile entry is triggered; the sign-out entry is checked for presence alone.
  for (QAction* a : m->actions())
    if (a->data().toString() == QLatin1String("profil")) a->trigger();
  epuiserEvenements();
  EXPECT_EQ(_fenetre->courant()->objectName(), QStringLiteral("ProfileScreen"));
  Pages::retirer(QStringLiteral("ProfileScreen"));
}

TEST_F(OperationChangeTest, TheHistoryReloadsOnAPeriodChangeOnlyAndShowsProfitAndDeleteToAnAdmin) {
  fonds(1000000, QStringLiteral("FC"));
  operer(100, QStringLiteral("Mme Bahati"));
  // Operations take their date from the clock, which is moved back to book 10 USD on the day
  // before and 1 USD in January, then returned to 20 March so that "yesterday" means the 19th.
  horloge::fixer(QDateTime(QDate(2024, 3, 19), QTime(9, 0)));
  operer(10);
  horloge::fixer(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
  operer(1);
  horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
  // The User goes first because the Admin's round deletes an operation, and both expect to find
  // three.
  for (const char* role : {"User", "Admin"}) {
    SCOPED_TRACE(role);
    pref("role", QString::fromLatin1(role));
    auto* e = ouvrir();
    ASSERT_NE(e, nullptr);
    e->ouvrirEntree(QStringLiteral("Historique"));
    auto* h = _fenetre->findChild<HistoriqueOperationsChange*>();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(attendreQue([&] { return h->charge(); }));
    // "Tout" reads every date.
    EXPECT_EQ(h->operations().size(), 3);
    const bool admin = role == std::string("Admin");
    EXPECT_EQ(h->findChildren<QLabel*>(QStringLiteral("profit")).size(), admin ? 3 : 0);
    EXPECT_EQ(h->findChildren<QPushButton*>(QStringLiteral("supprimerOperation")).size(), admin ? 3 : 0);
    // The count is kept before filtering, so the next two steps can tell a filter on rows already
    // loaded from a new read.
    const int chargements = h->nombreChargements();
    // Same period with a search text added: one card is left, but nothing is read again.
    h->filtrer(FiltrePeriode(Periode::tout, {}, {}, QStringLiteral("bahati")));
    epuiserEvenements();
    EXPECT_EQ(h->nombreChargements(), chargements);
    EXPECT_EQ(h->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^operation_"))).size(), 1);
    // A new period does read again, exactly once, and brings back the single operation of 19
    // March.
    h->filtrer(FiltrePeriode(Periode::hier));
    ASSERT_TRUE(attendreQue([&] { return h->charge(); }));
    EXPECT_EQ(h->nombreChargements(), chargements + 1);
    ASSERT_EQ(h->operations().size(), 1);
    EXPECT_DOUBLE_EQ(h->operations()[0].value("montant_recu").toDouble(), 10);
    if (admin) {
      // Widens the period again, so that all three operations and their delete buttons are back.
      h->filtrer(FiltrePeriode(Periode::tout));
      ASSERT_TRUE(attendreQue([&] { return h->charge(); }));
      capturer(QStringLiteral("historique"));
      // A deletion says so twice: at once, then once the list has come back.
      h->findChildren<QPushButton*>(QStringLiteral("supprimerOperation")).first()->click();
      QDialog* oui = nullptr;
      ASSERT_TRUE(attendreQue([&] {
        // The confirmation is looked for among the application's top-level windows and must be
        // visible, since an answered one may still exist.
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == "confirmationOperation" && w->isVisible()) oui = qobject_cast<QDialog*>(w);
        return oui != nullptr;
      }));
      oui->findChild<QPushButton*>(QStringLiteral("oui"))->click();
      ASSERT_TRUE(
          attendreQue([&] { return BarreMessage::dernier() == QStringLiteral("Opération supprimée"); }));
      EXPECT_EQ(h->operations().size(), 2);
    }
    h->close();
    _fenetre.reset();
  }
}

// The report's dialog: its text, the share text, and "Afficher" opening a dated copy in the documents.
TEST_F(OperationChangeTest, TheReportIsSharedWithItsTextAndShownFromADatedCopy) {
  // Sends the dated copies into the test's own folder, not the user's documents.
  chemins::setDossierDocuments(dossier() + QStringLiteral("/Documents"));
  QString ouvert;
  // Replaces the PDF reader with an empty page that notes the path it was given. It holds a
  // reference to a local variable, so it has to be removed before the test ends.
  Pages::enregistrer(QStringLiteral("LirePDF"), [&ouvert](const QVariantMap& a) {
    ouvert = a.value(QStringLiteral("chemin")).toString();
    return new QWidget;
  });
  QString partage;
  // Replaces the sharing action and answers that it succeeded, so no system dialog opens.
  partage::setAction([&](const Partage& p) {
    partage = p.texte;
    return true;
  });
  fonds(1000000, QStringLiteral("FC"));
  operer(100, QStringLiteral("Mme Bahati"));
  const auto dialogueRapport = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "RapportGenere" && w->isVisible()) return qobject_cast<QDialog*>(w);
    // The cast gives both return statements the same type, which a lambda without a declared
    // return type requires.
    return static_cast<QDialog*>(nullptr);
  };
  auto* e = ouvrir();
  ASSERT_NE(e, nullptr);
  // The report is made anew for each button, and each round picks one of the two actions.
  for (const char* bouton : {"partager", "afficher"}) {
    SCOPED_TRACE(bouton);
    e->ouvrirEntree(QStringLiteral("Rapport"));
    QDialog* d = feuille("datesRapport");
    ASSERT_NE(d, nullptr);
    // The two dates use the two accepted writings, year first and day first.
    d->findChild<QLineEdit*>(QStringLiteral("dateDebut"))->setText(QStringLiteral("2024-03-01"));
    d->findChild<QLineEdit*>(QStringLiteral("dateFin"))->setText(QStringLiteral("20/03/2024"));
    d->findChild<QPushButton*>(QStringLiteral("validerDates"))->click();
    ASSERT_TRUE(attendreQue([&] { return dialogueRapport() != nullptr; }));
    QDialog* r = dialogueRapport();
    QStringList textes;
    for (QLabel* l : r->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains(QStringLiteral("Choisissez une action pour ce fichier")))
        << textes.join('|').toStdString();
    EXPECT_EQ(r->findChildren<QPushButton*>().size(), 2);
    r->findChild<QPushButton*>(QString::fromLatin1(bouton))->click();
    epuiserEvenements();
  }
  EXPECT_EQ(partage, QStringLiteral("Rapport des opérations de change"));
  // The copy is opened some time after the click, so the path is awaited before its name and
  // folder are checked.
  ASSERT_TRUE(attendreQue([&] { return !ouvert.isEmpty(); }));
  EXPECT_TRUE(
      QFileInfo(ouvert).fileName().contains(QRegularExpression("^rapport_change_\\d{6}_\\d{6}\\.pdf$")))
      << ouvert.toStdString();
  EXPECT_TRUE(ouvert.contains(QStringLiteral("/Documents/Quovane/")));
  EXPECT_TRUE(QFile::exists(ouvert));
  // Puts the sharing action back, as it too held references to this test's variables.
  partage::setAction({});
  Pages::retirer(QStringLiteral("LirePDF"));
}

TEST_F(OperationChangeTest, TheReportTotalsEachCurrencyInTheOrderMetAndAnEmptyPeriodWritesNoFile) {
  // The rows mix what a report may meet: a number as text ("50,5"), a profit that is no number
  // ("x"), and rows with and without devise_profit.
  const QList<QVariantMap> ops{
      {{"provenance", "USD"},
       {"restituer", "FC"},
       {"montant_recu", 100.0},
       {"montant_remis", 280000.0},
       {"profit", 5000.0}},
      {{"provenance", "EUR"},
       {"restituer", "FC"},
       {"montant_recu", "50,5"},
       {"montant_remis", 150000.0},
       {"profit", "x"}},
      {{"provenance", "USD"},
       {"restituer", "FC"},
       {"montant_recu", 0.1},
       {"montant_remis", 0.2},
       {"profit", 0.1}},
      // A sale of dollars whose gain was booked in dollars.
      {{"provenance", "FC"},
       {"restituer", "USD"},
       {"montant_recu", 290000.0},
       {"montant_remis", 100.0},
       {"profit", 3.5},
       {"devise_profit", "USD"}},
  };
  const auto s = rapportOperationsChange::synthese(ops);
  // Currencies come in the order first met, USD, EUR, FC, and repeated ones add up: 100 + 0.1 =
  // 100.1 USD. The text "50,5" counts as 50.5.
  ASSERT_EQ(s.recu.size(), 3);
  EXPECT_EQ(s.recu[0].first, QStringLiteral("USD"));
  EXPECT_DOUBLE_EQ(s.recu[0].second, 100.1);
  EXPECT_EQ(s.recu[1].first, QStringLiteral("EUR"));
  EXPECT_DOUBLE_EQ(s.recu[1].second, 50.5);
  ASSERT_EQ(s.remis.size(), 2);
  // Gains are totalled per currency, never FC and USD into one figure.
  ASSERT_EQ(s.profit.size(), 2);
  EXPECT_EQ(s.profit[0].first, QStringLiteral("FC"));
  // 5000 + 0.1, the "x" adding nothing. These rows name no profit currency and are counted in FC,
  // the currency they hand back.
  EXPECT_DOUBLE_EQ(s.profit[0].second, 5000.1);
  EXPECT_EQ(s.profit[1].first, QStringLiteral("USD"));
  EXPECT_DOUBLE_EQ(s.profit[1].second, 3.5);
  // The last field of the heading says whether the reader is an admin. The amounts handed back are
  // printed for both, while the profit section is left out entirely for the other.
  for (bool admin : {true, false}) {
    const QByteArray pdf =
        rapportOperationsChange::pdf(ops, {"Change Express", "Goma", "Av. 1", "099", "Awa", admin},
                                     QDate(2024, 3, 1), QDate(2024, 3, 31), horloge::maintenant());
    // The page image is written when the environment names a folder for it; an ordinary run skips
    // it.
    if (admin && !qEnvironmentVariableIsEmpty("MERUVA_CAPTURES"))
      rendrePagesPdf(pdf, 100).front().save(qEnvironmentVariable("MERUVA_CAPTURES") +
                                            QStringLiteral("/change_rapport_page.png"));
    const QString texte = texteDuPdf(pdf).replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_TRUE(texte.contains(QStringLiteral("Période: 01/03/2024 - 31/03/2024"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("280 000,00")));
    EXPECT_EQ(texte.contains(QStringLiteral("Profit par devise")), admin);
    EXPECT_EQ(texte.contains(QStringLiteral("5 000,00 FC")), admin) << texte.toStdString();
    EXPECT_EQ(texte.contains(QStringLiteral("3,50 USD")), admin);
  }

  // The list above was never stored, so the page's own database holds no operation for the period.
  auto* e = ouvrir();
  ASSERT_NE(e, nullptr);
  e->ouvrirEntree(QStringLiteral("Rapport"));
  QDialog* d = feuille("datesRapport");
  ASSERT_NE(d, nullptr);
  d->findChild<QLineEdit*>(QStringLiteral("dateDebut"))->setText(QStringLiteral("2024-03-01"));
  // The end date is still empty, so the sheet refuses before reading anything.
  d->findChild<QPushButton*>(QStringLiteral("validerDates"))->click();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Veuillez sélectionner les deux dates"));
  // Typed dates are read, in either writing; text that is no date keeps the sheet open.
  auto* fin = d->findChild<QLineEdit*>(QStringLiteral("dateFin"));
  EXPECT_FALSE(fin->isReadOnly());
  fin->setText(QStringLiteral("31 mars"));
  d->findChild<QPushButton*>(QStringLiteral("validerDates"))->click();
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("« 31 mars » n'est pas une date (aaaa-mm-jj ou jj/mm/aaaa)."));
  EXPECT_TRUE(d->isVisible());
  fin->setText(QStringLiteral("31/03/2024"));
  d->findChild<QPushButton*>(QStringLiteral("validerDates"))->click();
  // With two valid dates the operations are looked up first, so the answer has to be awaited; no
  // report file may be left behind it.
  EXPECT_TRUE(attendreQue([&] {
    return BarreMessage::dernier() == QStringLiteral("Aucune opération de change pour cette période.");
  }));
  EXPECT_TRUE(e->dernierRapport().isEmpty());
}

// The online-only device against the stand-in server.
class ChangeServicesEnLigneTest : public TestServeurEssai {
 protected:
  // Sets internet_only, which matters for enregistrerOperation: unlike the calls on pairs, it is
  // given no online flag by these tests.
  void SetUp() override {
    TestServeurEssai::SetUp();
    for (const auto& [cle, valeur] :
         {std::pair{"idm", "M1"}, {"idsuc", "S1"}, {"role", "User"}, {"internet_only", "oui"}})
      PreferencesStore::instance().setString(QString::fromLatin1(cle), QString::fromLatin1(valeur));
    ouvrirBasePrete();
  }
};

TEST_F(ChangeServicesEnLigneTest, PairsGoThroughTheServerAndItsFailuresAreTold) {
  ServicesChange::SaisiePaire s{0, "USD", "FC", "multiplier", "achat", "2800", "2850,5"};
  EXPECT_EQ(attendre(ServicesChange::enregistrerPaire(s, true)).message,
            QStringLiteral("Service change ajouté"));
  EXPECT_EQ(attendre(ServicesChange::enregistrerPaire(s, true)).message,
            QStringLiteral("Ce couple de devises existe déjà"));
  // The online menu offers two entries, with the history first, against four on a device with its
  // own data.
  EXPECT_EQ(ChangeServicesPage::entreesMenu(true).size(), 2);
  EXPECT_EQ(ChangeServicesPage::entreesMenu(true).front().second, QStringLiteral("Historique"));
  EXPECT_EQ(ChangeServicesPage::entreesMenu(false).size(), 4);
  const auto envoi = serveurEssai().requetesRecues(ServicesChange::kCheminPaires);
  // The second request to this path carries the new pair. The rates travel as text with a point:
  // "2850,5" becomes "2850.5" and "2800" becomes "2800.0".
  EXPECT_EQ(envoi.value(1).champ(QStringLiteral("taux_vente")), QStringLiteral("2850.5"));
  EXPECT_EQ(envoi.value(1).champ(QStringLiteral("taux_achat")), QStringLiteral("2800.0"));
  const QList<QVariantMap> paires = attendre(ServicesChange::chargerPaires(true));
  ASSERT_EQ(paires.size(), 1);
  // The id must arrive as an integer, because the edit that follows passes it on as one.
  EXPECT_EQ(paires[0].value(QStringLiteral("id")).typeId(), QMetaType::LongLong);
  s.id = paires[0].value(QStringLiteral("id")).toLongLong();
  EXPECT_EQ(attendre(ServicesChange::enregistrerPaire(s, true)).message,
            QStringLiteral("Service change modifié"));
  // A text rate that reads as no number counts as 0.
  EXPECT_DOUBLE_EQ(
      ServicesChange::normaliserPaire({{"id", "12"}, {"taux_achat", "abc"}}).value("taux_achat").toDouble(),
      0);

  // Three ways a call can fail: the server's own message is shown as it is, an error without one
  // gets a general text, and an HTTP failure gives its code and leaves out the body.
  const struct {
    ComportementEssai panne;
    const char* message;
  } cas[] = {
      {{0, 200, R"({"status":"error","message":"Refusé"})", "application/json", 1}, "Refusé"},
      {{0, 200, R"({"status":"error"})", "application/json", 1}, "Erreur serveur"},
      {{0, 500, "panne", "text/plain", 1}, "HTTP 500"},
  };
  for (const auto& c : cas) {
    serveurEssai().setComportement(ServicesChange::kCheminPaires, c.panne);
    try {
      attendre(ServicesChange::supprimerPaire(s.id, true));
      // Reached when the call did not throw, which is itself a failure of the test.
      ADD_FAILURE() << c.message;
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
  // Without the forced replies the deletion reaches the real endpoint, and the list read
  // afterwards is empty.
  serveurEssai().effacerComportements();
  attendre(ServicesChange::supprimerPaire(s.id, true));
  EXPECT_TRUE(attendre(ServicesChange::chargerPaires(true)).isEmpty());
}

TEST_F(ChangeServicesEnLigneTest, AnOnlineOperationReachesTheServerWithItsValuesAsText) {
  // This pair was never saved on the server: booking an operation takes its rates from the map it
  // is given.
  const QVariantMap paire{{"provenance", "USD"},  {"restituer", "FC"},         {"taux_achat", 2800.0},
                          {"taux_vente", 2850.0}, {"operation", "multiplier"}, {"type_taux", "achat"}};
  const auto op = attendre(ServicesChange::enregistrerOperation(paire, 100, QStringLiteral(" Mme B "), {}));
  ASSERT_TRUE(op.refus.isEmpty());
  const auto envois = serveurEssai().requetesRecues(ServicesChange::kCheminOperations);
  // One request for the whole operation; its steps travel together as a JSON array in the field
  // "etapes".
  ASSERT_EQ(envois.size(), 1);
  EXPECT_EQ(envois[0].champ(QStringLiteral("action")), QStringLiteral("operation"));
  // The exchange is the call's first step.
  const QJsonObject insertion =
      QJsonDocument::fromJson(envois[0].champ(QStringLiteral("etapes")).toUtf8()).array().at(0).toObject();
  EXPECT_EQ(insertion.value(QStringLiteral("action")).toString(), QStringLiteral("insert"));
  // Numbers are sent as text with a decimal point, 100 x 2800 giving "280000.0", and the client's
  // name is trimmed first.
  EXPECT_EQ(insertion.value(QStringLiteral("montant_recu")).toString(), QStringLiteral("100.0"));
  EXPECT_EQ(insertion.value(QStringLiteral("montant_remis")).toString(), QStringLiteral("280000.0"));
  EXPECT_EQ(insertion.value(QStringLiteral("client")).toString(), QStringLiteral("Mme B"));
  // The identifier sent is the one handed back to the caller, so both speak of the same operation.
  EXPECT_EQ(insertion.value(QStringLiteral("iu")).toString(),
            op.ligne.value(QStringLiteral("iu")).toString());
  // Reads the operation back from the server with no limit on either date.
  const auto lues = attendre(ServicesChange::chargerOperations({}, {}, true));
  ASSERT_EQ(lues.size(), 1);
  EXPECT_DOUBLE_EQ(lues[0].value(QStringLiteral("montant_remis")).toDouble(), 280000);
  // A refused insert is a failure, never a receipt.
  serveurEssai().setComportement(ServicesChange::kCheminOperations,
                                 {0, 200, R"({"status":"error","message":"Refusé"})", "application/json", 1});
  // The reply is an HTTP 200 whose body says "error"; it has to end in an exception, so no row is
  // returned as if it had been booked.
  EXPECT_THROW(attendre(ServicesChange::enregistrerOperation(paire, 1, {}, {})), ErreurMeruva);
}

}  // namespace

}  // namespace testChangeServices
