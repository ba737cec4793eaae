/*
 * Drives the currency exchange screen through its widgets, then reads the tables, the message bar
 * and the shared voucher to see what a save did. The fixture fixes the clock, the signed-in
 * cashier, the rates and the currencies, and replaces the share action by a recorder. Tests
 * usually seed the till with fonds(), open the screen with ouvrir(), fill the fields and call
 * enregistrer(), which also answers the dialog that follows. The balance tests go past the screen
 * and compare the computed levels with totals worked out by hand or in whole cents.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/change/bureau_change.h"
#include "secteurs/change/bureau_change_screen.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/niveaux_tresorerie_change.h"
#include "secteurs/change/raccordement_change.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {

// An unset variable gives an empty path, which capturer() takes as "no images".
QString captures() {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossier.isEmpty()) QDir().mkpath(dossier);
  return dossier;
}

// Cashier Awa (caisse@exemple.cd) of firm M1 at branch S1 on Wednesday 20 March 2024, 11:00; the
// firm's currencies FC, USD and EURO; selling rate 2800, buying rate 2750.
class BureauChangeTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "email=caisse@exemple.cd", "nom=Awa",
                       "nomsuccursale=Change Goma centre", "internet_only=non", "taux_vente=2800",
                       "taux_achat=2750"});
    // The same day as the default date of fonds(). Changing one without the other would leave the
    // seeded money out of the till, which counts a single day.
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    ouvrirBasePrete();
    for (const char* d : {"FC", "USD", "EURO"}) devise(QString::fromLatin1(d));
    // Records what would be shared and reports the result the test chose through partageReussi.
    // The action holds this, so TearDown has to replace it before the fixture goes away.
    partage::setAction([this](const Partage& p) {
      partages.append(p);
      return partageReussi;
    });
  }
  void TearDown() override {
    // The window goes first, while the database, the clock and the share action its screens may
    // use are still in place.
    _fenetre.reset();
    partage::setAction({});
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  static void devise(const QString& code) {
    base().execute(QStringLiteral("INSERT INTO devises (devise, idm, status) VALUES (?, 'M1', '0')"), {code});
  }
  // An opening balance of the cashier's till.
  static void fonds(double montant, const QString& devise, const QString& date = QStringLiteral("2024-03-20"),
                    const QString& caisse = QStringLiteral("caisse@exemple.cd")) {
    // With the defaults the money belongs to the signed-in cashier on the fixed day. Tests pass
    // another date or till to make rows that must not be counted.
    semis(base()).execute(
        QStringLiteral("INSERT INTO solde_caisse (montant, devise, caisse, date_operation, idm, id_suc, "
                       "status) VALUES (?, ?, ?, ?, 'M1', 'S1', '0')"),
        {montant, devise, caisse, date});
  }
  // Counts rows of every status. The table name is joined to the text because SQL placeholders
  // stand for values, not for table names.
  static int nombre(const QString& table) {
    return base()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
        .first()
        .value(QStringLiteral("n"))
        .toInt();
  }

  // Each call replaces the window and destroys the former screen, so a pointer from an earlier
  // call must not be used again. It returns once the screen reports that it has loaded; before
  // that the fields might not hold their opening values.
  BureauChangeScreen* ouvrir() {
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(720, 820);
    // By name, as the home menu's "Bureau Change" entry opens it.
    raccorderChange();
    // The cast gives null if the name opens no page or a page of another class.
    auto* e = qobject_cast<BureauChangeScreen*>(_fenetre->push(QStringLiteral("BureauChangeScreen")));
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    return e;
  }
  // Looks a widget up by class and object name, so renaming one in the screen fails here, with the
  // name in the message.
  template <class W>
  static W* w(QWidget* e, const char* nom) {
    auto* r = e->findChild<W*>(QString::fromLatin1(nom));
    EXPECT_NE(r, nullptr) << nom;
    return r;
  }
  // findText gives -1 for a currency that is not listed, which would clear the selection rather
  // than keep the old one.
  static void choisir(QWidget* e, const char* combo, const QString& devise) {
    auto* c = w<QComboBox>(e, combo);
    c->setCurrentIndex(c->findText(devise));
  }
  // Amounts are grouped with U+202F, the narrow no-break space. It is turned into a plain space so
  // that expected texts can be typed as "280 000,00 FC".
  static QString aRemettre(QWidget* e) {
    return w<QLabel>(e, "montantARemettre")->text().replace(QChar(0x202F), QLatin1Char(' '));
  }
  // Saves, then answers the dialog that follows a booked exchange (nothing to answer otherwise).
  static void enregistrer(QWidget* e, bool bon = false) {
    // A click on a disabled button does nothing, so a blocked save also ends up here with no
    // dialog.
    cliquer(w<QPushButton>(e, "enregistrer"));
    // A refused save opens no dialog and so waits the full 500 ms before going on.
    if (attendreQue([&] { return e->findChild<QDialog*>(QStringLiteral("operationReussie")) != nullptr; },
                    500)) {
      auto* d = e->findChild<QDialog*>(QStringLiteral("operationReussie"));
      // "oui" asks for the voucher, "non" declines it.
      d->findChild<QPushButton*>(QString::fromLatin1(bon ? "oui" : "non"))->click();
      // Waits until the dialog is really gone; otherwise the next save could find this one and
      // answer it instead of its own.
      attendreQue([&] { return e->findChild<QDialog*>(QStringLiteral("operationReussie")) == nullptr; });
    }
    epuiserEvenements();
  }
  // Events are run to the end after the click, so that work queued by it is done before the test
  // checks anything.
  static void cliquer(QPushButton* b) {
    if (b) b->click();
    epuiserEvenements();
  }
  static void capturer(QWidget* e, const QString& nom) {
    const QString dossier = captures();
    if (dossier.isEmpty()) return;
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      laisserPasserTempsReel(60);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      e->window()->grab().save(dossier + QStringLiteral("/bureau_change_") + nom +
                               (sombre ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png")));
    }
    // Puts the light theme back, since the theme is not tied to this window and would carry over
    // to the next test.
    theme::appliquer(false);
  }

  // Filled by the action set in SetUp; an empty list means that no voucher was handed over.
  QList<Partage> partages;
  bool partageReussi = true;
  // Owns the screen returned by ouvrir(), which lives no longer than this window.
  std::unique_ptr<Navigateur> _fenetre;
};

TEST_F(BureauChangeTest, TheAmountToHandBackFollowsTheCurrenciesTheRateAndTheAmount) {
  auto* e = ouvrir();
  // Opening: the first foreign currency in, the country's out, the selling rate proposed.
  EXPECT_EQ(w<QComboBox>(e, "provenance")->currentText(), QStringLiteral("USD"));
  EXPECT_EQ(w<QComboBox>(e, "restitution")->currentText(), QStringLiteral("FC"));
  EXPECT_FALSE(w<QLabel>(e, "noticeDevise")->isVisibleTo(e));
  // The rows run in order on one open screen, so each starts from the state the previous one left.
  // Worked out: 275 000 FC / 2750 = 100 USD; 10.5 USD x 2810.5 = 29 510.25 FC; the same currency
  // on both sides gives the amount back whatever the rate. A rate of zero or less, or an empty
  // amount, shows 0,00.
  const struct {
    const char* provenance;
    const char* restitution;
    const char* taux;  // nullptr: as proposed
    const char* montant;
    const char* tauxAffiche;
    const char* attendu;
  } cas[] = {
      {"USD", "FC", nullptr, "100", "2 800", "280 000,00 FC"},
      // The customer hands over the country's currency: the buying rate.
      {"FC", "USD", nullptr, "275000", "2 750", "100,00 USD"},
      {"USD", "USD", nullptr, "42", "2 800", "42,00 USD"},
      {"USD", "FC", "2 810,5", "10,5", "2 810,5", "29 510,25 FC"},
      // An emptied rate field: the selling rate.
      {"USD", "FC", "", "1", "", "2 800,00 FC"},
      {"USD", "FC", "0", "100", "0", "0,00 FC"},
      {"USD", "FC", "-3", "100", "-3", "0,00 FC"},
      {"USD", "FC", "2800", "", "2800", "0,00 FC"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.provenance) + "->" + c.restitution + " " + c.montant);
    // The currencies come before the rate because choosing them proposes a rate again: the third
    // row shows 2 800 after the 2 750 of the second, with nothing typed. In the other order a
    // typed rate could be overwritten.
    choisir(e, "provenance", QString::fromLatin1(c.provenance));
    choisir(e, "restitution", QString::fromLatin1(c.restitution));
    // A null pointer leaves the proposed rate alone, whereas an empty string clears the field;
    // they are two different cases.
    if (c.taux) w<QLineEdit>(e, "taux")->setText(QString::fromUtf8(c.taux));
    w<QLineEdit>(e, "montant")->setText(QString::fromUtf8(c.montant));
    EXPECT_EQ(w<QLineEdit>(e, "taux")->text().replace(QChar(0x202F), QLatin1Char(' ')),
              QString::fromUtf8(c.tauxAffiche));
    EXPECT_EQ(aRemettre(e), QString::fromUtf8(c.attendu));
  }
}

TEST_F(BureauChangeTest, ASaveBooksTheEntryAndTheExpenseUnderOneStampAndFreesTheFields) {
  // Enough for the exchange below: 100 USD x 2800 = 280 000 FC, which leaves 20 000.
  fonds(300000, QStringLiteral("FC"));
  auto* e = ouvrir();
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("100"));
  w<QLineEdit>(e, "client")->setText(QStringLiteral("Mme Bahati"));
  EXPECT_EQ(w<QLabel>(e, "soldeDisponible")->text().replace(QChar(0x202F), QLatin1Char(' ')),
            QStringLiteral("Solde disponible en FC: 300 000,00"));
  EXPECT_TRUE(w<QPushButton>(e, "enregistrer")->isEnabled());
  capturer(e, QStringLiteral("saisie"));
  enregistrer(e);

  const Rows entrees = base().rawQuery(QStringLiteral("SELECT * FROM approvisionner_caisse"));
  const Rows depenses = base().rawQuery(QStringLiteral("SELECT * FROM depenses"));
  // These stop the test on a wrong count, because first() on an empty list is not allowed.
  ASSERT_EQ(entrees.size(), 1);
  ASSERT_EQ(depenses.size(), 1);
  const Row& en = entrees.first();
  const Row& de = depenses.first();
  // The stored label writes the rate with a point and one decimal, "2800.0", unlike the "2 800" of
  // the field.
  const QString libelle = QStringLiteral("Change devise USD vers FC (Taux : 2800.0)");
  EXPECT_EQ(en.value(QStringLiteral("libelle")).toString(), libelle);
  EXPECT_DOUBLE_EQ(en.value(QStringLiteral("montant")).toDouble(), 100);
  EXPECT_EQ(en.value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
  EXPECT_EQ(en.value(QStringLiteral("caisse")).toString(), QStringLiteral("caisse@exemple.cd"));
  EXPECT_EQ(en.value(QStringLiteral("client")).toString(), QStringLiteral("Mme Bahati"));
  EXPECT_EQ(en.value(QStringLiteral("nom_provenance")).toString(), QStringLiteral("Mme Bahati"));
  EXPECT_EQ(en.value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
  // The expense is the other half of the exchange: it carries the entry's label after "Remise "
  // and the amount handed back, in the other currency.
  EXPECT_EQ(de.value(QStringLiteral("motif")).toString(), QStringLiteral("Remise ") + libelle);
  EXPECT_EQ(de.value(QStringLiteral("categorie")).toString(), QStringLiteral("Change"));
  EXPECT_DOUBLE_EQ(de.value(QStringLiteral("montant")).toDouble(), 280000);
  EXPECT_EQ(de.value(QStringLiteral("devise")).toString(), QStringLiteral("FC"));
  // The month is kept as two-digit text, so March is "03" and not "3".
  EXPECT_EQ(de.value(QStringLiteral("mois")).toString(), QStringLiteral("03"));
  EXPECT_EQ(de.value(QStringLiteral("annee")).toString(), QStringLiteral("2024"));
  // The name goes to user and the e-mail to id_user; the till balance picks out expenses by
  // id_user.
  EXPECT_EQ(de.value(QStringLiteral("user")).toString(), QStringLiteral("Awa"));
  EXPECT_EQ(de.value(QStringLiteral("id_user")).toString(), QStringLiteral("caisse@exemple.cd"));
  EXPECT_EQ(de.value(QStringLiteral("beneficiaire")).toString(), QStringLiteral("Mme Bahati"));
  for (const Row* r : {&en, &de}) {
    EXPECT_EQ(r->value(QStringLiteral("date_operation")).toString(), QStringLiteral("2024-03-20"));
    EXPECT_EQ(r->value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    EXPECT_EQ(r->value(QStringLiteral("idm")).toString(), QStringLiteral("M1"));
    EXPECT_EQ(r->value(QStringLiteral("id_suc")).toString(), QStringLiteral("S1"));
  }
  const QString cachet = en.value(QStringLiteral("iu")).toString();
  // Only the start is compared, since the stamp may go on after the milliseconds to stay unique.
  EXPECT_TRUE(cachet.startsWith(QString::number(horloge::maintenant().toMSecsSinceEpoch())))
      << cachet.toStdString();
  // The shared stamp is what ties the two rows to one exchange.
  EXPECT_EQ(de.value(QStringLiteral("iu")).toString(), cachet);

  EXPECT_TRUE(w<QLineEdit>(e, "montant")->text().isEmpty());
  EXPECT_TRUE(w<QLineEdit>(e, "client")->text().isEmpty());
  // The rate is not emptied like the other fields: it shows the selling rate, ready for the next
  // customer.
  EXPECT_EQ(w<QLineEdit>(e, "taux")->text().replace(QChar(0x202F), QLatin1Char(' ')),
            QStringLiteral("2 800"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Transaction enregistrée avec succès"));
  // enregistrer() answered "non", so nothing may reach the share action.
  EXPECT_TRUE(partages.isEmpty());
  // The till now holds the dollars received and what is left of the francs.
  const SoldeParDevise s = bureauChange::getSoldeParDevise();
  // 300 000 - 280 000 = 20 000 FC, and the 100 USD received come in addition.
  EXPECT_DOUBLE_EQ(s.raw.value(QStringLiteral("FC")), 20000);
  EXPECT_DOUBLE_EQ(s.raw.value(QStringLiteral("USD")), 100);

  // Same millisecond, second exchange: its own stamp.
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("1"));
  // The clock is fixed, so time alone cannot tell the two exchanges apart. The 2800 FC needed are
  // covered by the 20 000 left.
  enregistrer(e);
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT DISTINCT iu FROM depenses")).size(), 2);
}

TEST_F(BureauChangeTest, AmountsThatAreNoExchangeAreRefusedAndNothingIsWritten) {
  // A till this full keeps the balance out of play, so each refusal comes from the field itself.
  fonds(1e9, QStringLiteral("FC"));
  auto* e = ouvrir();
  for (const auto& [montant, refus] : {std::pair{"", "Montant : montant requis."},
                                       std::pair{"abc", "Montant : « abc » n'est pas un nombre."},
                                       std::pair{"0", "Montant : le montant doit dépasser zéro."},
                                       std::pair{"-5", "Montant : un montant ne peut pas être négatif."},
                                       std::pair{"0,00", "Montant : le montant doit dépasser zéro."}}) {
    SCOPED_TRACE(montant);
    w<QLineEdit>(e, "montant")->setText(QString::fromLatin1(montant));
    enregistrer(e);
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(refus));
  }
  // The amount is valid now, which leaves the rate as the only reason to refuse.
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("10"));
  w<QLineEdit>(e, "taux")->setText(QStringLiteral("0"));
  enregistrer(e);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Taux : un taux doit être supérieur à 0."));
  // A decimal comma is a number.
  w<QLineEdit>(e, "taux")->setText(QStringLiteral("2800"));
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("12,5"));
  // Counted just before the first valid save, so it covers the five refused amounts and the
  // refused rate.
  EXPECT_EQ(nombre(QStringLiteral("depenses")), 0);
  enregistrer(e);
  EXPECT_EQ(nombre(QStringLiteral("approvisionner_caisse")), 1);
  // 12.5 x 2800 = 35 000. Read as 12 or as 125, the amount would give 33 600 or 350 000.
  EXPECT_DOUBLE_EQ(base().rawQuery(QStringLiteral("SELECT montant FROM depenses")).first().first().toDouble(),
                   35000);
}

TEST_F(BureauChangeTest, TheCapitalRuleRefusesBeforeTheBalanceAndBlockingFollowsItsRule) {
  // Less than the 280 000 FC that 100 USD call for, so the capital rule and the balance would both
  // object.
  fonds(100000, QStringLiteral("FC"));
  pref("chg_capital_exige", QStringLiteral("oui"));
  // Blocking has to be off here: with it on, the short balance would disable the button and the
  // click would never reach the capital rule.
  pref("chg_bloquer_solde", QStringLiteral("non"));
  auto* e = ouvrir();
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("100"));
  EXPECT_FALSE(e->soldeSuffisant());
  enregistrer(e);
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Aucun capital de départ n'est enregistré.")))
      << BarreMessage::dernier().toStdString();
  EXPECT_EQ(nombre(QStringLiteral("depenses")), 0);

  // Blocking off: the short balance is said but the exchange goes through.
  pref("chg_capital_exige", QStringLiteral("non"));
  // The screen was not opened again: the save below follows the capital setting as it stands at
  // that moment.
  EXPECT_TRUE(w<QPushButton>(e, "enregistrer")->isEnabled());
  EXPECT_TRUE(w<QLabel>(e, "soldeInsuffisant")->isVisibleTo(e));
  EXPECT_EQ(w<QLabel>(e, "soldeInsuffisant")->text(),
            QStringLiteral("Solde insuffisant en FC pour cette opération"));
  // The exchange goes through and takes the francs below zero: 100 000 - 280 000 = -180 000.
  enregistrer(e);
  EXPECT_EQ(nombre(QStringLiteral("depenses")), 1);

  // Blocking on: the button is off while the till is short, on again once it holds enough.
  pref("chg_bloquer_solde", QStringLiteral("oui"));
  // The screen of the first part is destroyed by this call, hence the new value for e.
  e = ouvrir();
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("100"));
  EXPECT_FALSE(w<QPushButton>(e, "enregistrer")->isEnabled());
  capturer(e, QStringLiteral("solde_insuffisant"));
  // The till is read again at every change of the amount.
  fonds(500000, QStringLiteral("FC"));
  // The same value in another text: setting "100" again would change nothing in the field and no
  // reading of the till would follow.
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("100,0"));
  EXPECT_TRUE(w<QPushButton>(e, "enregistrer")->isEnabled());
  EXPECT_FALSE(w<QLabel>(e, "soldeInsuffisant")->isVisibleTo(e));
}

TEST_F(BureauChangeTest, AFailureAtTheExpenseLeavesNoCashEntry) {
  fonds(1e6, QStringLiteral("FC"));
  // Makes SQLite refuse the second half of the exchange. The text in RAISE comes back as the error
  // message, which is looked for below.
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER panne_bc BEFORE INSERT ON depenses BEGIN "
                     "SELECT RAISE(ABORT, 'disque plein'); END"));
  auto* e = ouvrir();
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("100"));
  enregistrer(e);
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur lors de l'enregistrement: ")));
  EXPECT_TRUE(BarreMessage::dernier().contains(QStringLiteral("disque plein")));
  // An entry left alone would credit the till with 100 USD without the francs paid out, so both
  // rows are written or neither is.
  EXPECT_EQ(nombre(QStringLiteral("approvisionner_caisse")), 0);
  // The amount stays in the field after a failure, so the cashier can try again without typing it
  // anew.
  EXPECT_EQ(w<QLineEdit>(e, "montant")->text(), QStringLiteral("100"));
}

TEST_F(BureauChangeTest, TheVoucherIsOneA5LandscapePageHandedToTheShare) {
  fonds(1e6, QStringLiteral("FC"));
  pref("adresse", QStringLiteral("Av. du Lac 12, Goma"));
  auto* e = ouvrir();
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("100"));
  w<QLineEdit>(e, "client")->setText(QStringLiteral("Mme Bahati"));
  enregistrer(e, true);
  ASSERT_EQ(partages.size(), 1);
  // The fixed clock lets the test work out the very number used in the file name and on the
  // voucher.
  const QString ms = QString::number(horloge::maintenant().toMSecsSinceEpoch());
  EXPECT_EQ(QFileInfo(partages.first().fichier).fileName(),
            QStringLiteral("bon_change_") + ms + QStringLiteral(".pdf"));
  EXPECT_EQ(partages.first().sujet, QStringLiteral("bon_change.pdf"));
  QFile f(partages.first().fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();

  const PdfLu doc(pdf);
  ASSERT_EQ(doc.pages(), 1);
  // A5 is 210 x 148 mm; in points, at 72 to the inch, that is 595.28 x 419.53, the long side being
  // the width for landscape.
  EXPECT_NEAR(doc.taille(0).width(), 595.28, 1);
  EXPECT_NEAR(doc.taille(0).height(), 419.53, 1);
  const QString t = textePdf(pdf, BlancsPdf::Ordinaires);
  // Reads the text back from the PDF, so a value that is computed but never drawn is noticed.
  for (const QString& attendu :
       {QStringLiteral("Change Goma centre"), QStringLiteral("Av. du Lac 12, Goma"),
        QStringLiteral("Tel: 000000000"), QStringLiteral("BON DE CHANGE"),
        QStringLiteral("Date: 20/03/2024 11:00"), QStringLiteral("N°: change_") + ms,
        QStringLiteral("Mme Bahati"), QStringLiteral("100,00 USD"), QStringLiteral("2 800,00"),
        QStringLiteral("À remettre"), QStringLiteral("280 000,00 FC"), QStringLiteral("Signature"),
        QStringLiteral("Le Caissier"), QStringLiteral("Awa")})
    EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
  capturerPagePdf(pdf, QStringLiteral("bureau_change_bon"), 1.5);

  // A voucher that cannot be shared: the exchange stays booked and the fields are freed all the same.
  partageReussi = false;
  w<QLineEdit>(e, "montant")->setText(QStringLiteral("1"));
  enregistrer(e, true);
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("Erreur lors de la génération du bon : le bon n'a pas pu être partagé"));
  // The voucher comes after the booking, so the count is the first exchange plus this one.
  EXPECT_EQ(nombre(QStringLiteral("depenses")), 2);
  EXPECT_TRUE(w<QLineEdit>(e, "montant")->text().isEmpty());
}

TEST_F(BureauChangeTest, TheTillCountsTheCashiersDayOnly) {
  // With no movement at all the text is a bare "0.00", with a point and no currency, unlike the
  // lines checked at the end.
  EXPECT_EQ(bureauChange::getSoldeParDevise().formatted, QStringLiteral("0.00"));
  // The working currency is one that no row below uses. A row counted in it by mistake would
  // therefore show up as a USD entry.
  pref("devise", QStringLiteral(" USD "));
  // Firm, branch and currency are fixed; the other values vary, so that each unwanted sale can
  // break a single condition.
  const auto vente = [](double tot, double remise, const char* user, const char* date, const char* status) {
    semis(base()).execute(
        QStringLiteral("INSERT INTO ventes (tot_pv, remise, devise, id_user, date_operation, status, idm, "
                       "id_suc) VALUES (?, ?, 'FC', ?, ?, ?, 'M1', 'S1')"),
        {tot, remise, QString::fromLatin1(user), QString::fromLatin1(date), QString::fromLatin1(status)});
  };
  vente(50, 5, "caisse@exemple.cd", "2024-03-20", "0");  // 45 FC, never 45 of the working currency
  // The three sales of 900 are left out for one reason each: another cashier, the day before,
  // status '1'.
  vente(900, 0, "autre@exemple.cd", "2024-03-20", "0");
  vente(900, 0, "caisse@exemple.cd", "2024-03-19", "0");
  vente(900, 0, "caisse@exemple.cd", "2024-03-20", "1");
  fonds(1000, QStringLiteral("FC"));
  fonds(7, QString());  // names no currency: counted in none, not in the working one
  fonds(1000, QStringLiteral("FC"), QStringLiteral("2024-03-19"));
  fonds(1000, QStringLiteral("FC"), QStringLiteral("2024-03-20"), QStringLiteral("autre@exemple.cd"));
  // The second row differs only by its branch, S2. If it were counted, EURO would come to 40
  // instead of 20.
  semis(base()).execute(QStringLiteral(
      "INSERT INTO approvisionner_caisse (montant, devise, caisse, date_operation, idm, "
      "id_suc, status) VALUES (20, 'EURO', 'caisse@exemple.cd', '2024-03-20', 'M1', 'S1', '0'), "
      "(20, 'EURO', 'caisse@exemple.cd', '2024-03-20', 'M1', 'S2', '0')"));
  // The GBP expense has no matching income, so its balance must appear as negative rather than be
  // dropped. The two rows of 99 fail on the status and on the cashier.
  semis(base()).execute(
      QStringLiteral("INSERT INTO depenses (montant, devise, id_user, date_operation, idm, id_suc, status) "
                     "VALUES (250.5, 'FC', 'caisse@exemple.cd', '2024-03-20', 'M1', 'S1', '0'), "
                     "(30, 'GBP', 'caisse@exemple.cd', '2024-03-20', 'M1', 'S1', '0'), "
                     "(99, 'FC', 'caisse@exemple.cd', '2024-03-20', 'M1', 'S1', '1'), "
                     "(99, 'FC', 'autre@exemple.cd', '2024-03-20', 'M1', 'S1', '0')"));
  const SoldeParDevise s = bureauChange::getSoldeParDevise();
  // The key itself must be missing; a USD line at zero would already be wrong.
  EXPECT_FALSE(s.raw.contains(QStringLiteral("USD")));
  EXPECT_FALSE(s.raw.contains(QString()));
  // 50 - 5 from the sale, + 1000 of opening balance, - 250.5 of expense = 794.5.
  EXPECT_DOUBLE_EQ(s.raw.value(QStringLiteral("FC")), 794.5);
  EXPECT_DOUBLE_EQ(s.raw.value(QStringLiteral("EURO")), 20);
  EXPECT_DOUBLE_EQ(s.raw.value(QStringLiteral("GBP")), -30);
  // The currencies come in alphabetical order, one per line. The copy is needed because replace()
  // changes the string in place and s is constant.
  EXPECT_EQ(QString(s.formatted).replace(QChar(0x202F), QLatin1Char(' ')),
            QStringLiteral("EURO: 20,00\nFC: 794,50\nGBP: -30,00"));
}

// 100,000 rows in whole cents each: every sum, read back in cents, equals the exact one.
TEST_F(BureauChangeTest, LargeSumsEqualAnExactReferenceToTheCent) {
  // A fixed seed gives the same rows at every run, so a failure can be reproduced.
  QRandomGenerator alea(2024);
  const QStringList devises{QStringLiteral("USD"), QStringLiteral("FC")};
  const QStringList detenteurs{QStringLiteral("caisse@exemple.cd"), QStringLiteral("bea@exemple.cd"),
                               QStringLiteral("__BANQUE__")};
  // Whole numbers add up exactly, while a long sum of decimal amounts held as double may drift.
  // One total is kept for each way of reading the data: the cashier, the bank, the branch, and the
  // day's journals.
  QMap<QString, qint64> caissier, banque, agence, caisse;  // exact cents
  base().transaction([&](Executor& ex) {
    const proprietaires::PorteeEssai essai;
    auto grand =
        ex.insertionEnBloc(QStringLiteral("caisse_change"),
                           {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc"),
                            QStringLiteral("caissier_iu"), QStringLiteral("devise"), QStringLiteral("sens"),
                            QStringLiteral("montant"), QStringLiteral("status")});
    for (int i = 0; i < 100000; ++i) {
      const QString d = devises.at(int(alea.bounded(2)));
      const QString h = detenteurs.at(int(alea.bounded(3)));
      // About two rows in three are entries, so the balances grow large, which is where rounding
      // would show.
      const bool entree = alea.bounded(3) != 0;
      const QString status = alea.bounded(10) == 0 ? QStringLiteral("1") : QStringLiteral("0");
      // The upper bound is excluded: amounts run from 0.01 to 99 999.99.
      const qint64 c = alea.bounded(1, 10000000);
      // Bank rows carry the bank's marker as branch too, so they belong to no cashier of S1.
      grand->ajouter({QStringLiteral("L%1").arg(i), QStringLiteral("M1"),
                      h == QLatin1String("__BANQUE__") ? h : QStringLiteral("S1"), h, d,
                      entree ? QStringLiteral("entree") : QStringLiteral("sortie"), double(c) / 100, status});
      // These rows are in the table but not in the totals, so a sum that forgot the status would
      // differ.
      if (status == QLatin1String("1")) continue;
      const qint64 signe = entree ? c : -c;
      // A row counts for the bank or for the branch, not both. The signed-in cashier's rows count
      // in the branch and again in that cashier's own total.
      if (h == QLatin1String("__BANQUE__"))
        banque[d] += signe;
      else
        agence[d] += signe;
      if (h == QLatin1String("caisse@exemple.cd")) caissier[d] += signe;
    }
    const QStringList tables{QStringLiteral("approvisionner_caisse"), QStringLiteral("solde_caisse"),
                             QStringLiteral("depenses")};
    for (int t = 0; t < 3; ++t) {
      // The third table is money going out, and it names the cashier in id_user where the other
      // two use caisse.
      const bool depense = t == 2;
      auto journal =
          ex.insertionEnBloc(tables.at(t), {QStringLiteral("montant"), QStringLiteral("devise"),
                                            depense ? QStringLiteral("id_user") : QStringLiteral("caisse"),
                                            QStringLiteral("date_operation"), QStringLiteral("idm"),
                                            QStringLiteral("id_suc"), QStringLiteral("status")});
      // Three times 33,334 gives 100,002 rows, every one matching the cashier, the day and the
      // status, so all of them count.
      for (int i = 0; i < 33334; ++i) {
        const QString d = devises.at(int(alea.bounded(2)));
        const qint64 c = alea.bounded(1, 10000000);
        journal->ajouter({double(c) / 100, d, QStringLiteral("caisse@exemple.cd"),
                          QStringLiteral("2024-03-20"), QStringLiteral("M1"), QStringLiteral("S1"),
                          QStringLiteral("0")});
        caisse[d] += depense ? -c : c;
      }
    }
  });
  Executor* ex = attendre(base().database());
  // Brings each balance back to whole cents so that maps can be compared in one go; a currency too
  // many or too few fails as well as a wrong sum.
  const auto enCentimes = [](const QMap<QString, double>& m) {
    QMap<QString, qint64> r;
    for (auto it = m.cbegin(); it != m.cend(); ++it) r.insert(it.key(), montants::centimes(it.value()));
    return r;
  };
  for (const QString& d : devises)
    EXPECT_EQ(montants::centimes(attendre(CaisseChangeService::soldeDisponible(d))), caissier.value(d))
        << d.toStdString();
  EXPECT_EQ(enCentimes(attendre(NiveauxTresorerieChange::enBanque(ex, QStringLiteral("M1")))), banque);
  EXPECT_EQ(enCentimes(attendre(
                NiveauxTresorerieChange::dansAgence(ex, QStringLiteral("S1"), QStringLiteral("M1")))),
            agence);
  // The levels of the separate holders must add up to the branch total, without the bank. Each is
  // turned into cents before adding, so this sum brings in no rounding of its own.
  QMap<QString, qint64> detenteursAgence;
  for (const DetenteurAgence& h :
       attendre(NiveauxTresorerieChange::parCaissier(ex, QStringLiteral("S1"), QStringLiteral("M1"))))
    for (auto it = h.soldes.cbegin(); it != h.soldes.cend(); ++it)
      detenteursAgence[it.key()] += montants::centimes(it.value());
  EXPECT_EQ(detenteursAgence, agence);
  // This balance is read from the journals alone: the caisse_change rows written above must not
  // change it.
  EXPECT_EQ(enCentimes(bureauChange::getSoldeParDevise().raw), caisse);
}

TEST_F(BureauChangeTest, ABranchLevelIsSummedFromTheBranchIndexAloneWithoutVisitingRows) {
  // One look-up into the table per row made ten branches' levels take seconds on a large ledger.
  QString plan;
  // SQLite says "COVERING INDEX" when the index holds every column a query uses: here idm, status,
  // id_suc, caissier_iu, devise, sens and montant. Taking one out of the index, or asking for a
  // further column, brings back the look-up per row. IS NOT, unlike <>, also keeps rows whose
  // caissier_iu is null.
  for (const Row& r : base().rawQuery(
           QStringLiteral("EXPLAIN QUERY PLAN SELECT devise, sens, SUM(montant) AS somme FROM caisse_change "
                          "WHERE idm = ? AND status = '0' AND id_suc = ? AND caissier_iu IS NOT ? GROUP BY "
                          "devise, sens"),
           {QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("__BANQUE__")}))
    plan += r.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
  EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX"))) << plan.toStdString();
}

TEST_F(BureauChangeTest, OneCurrencyShowsTheNoticeAndTheBackArrowGoesHome) {
  // Removes the three currencies put in by SetUp; this must come before ouvrir(), which loads the
  // lists.
  base().execute(QStringLiteral("DELETE FROM devises"));
  devise(QStringLiteral("FC"));
  auto* e = ouvrir();
  EXPECT_TRUE(w<QLabel>(e, "noticeDevise")->isVisibleTo(e));
  EXPECT_TRUE(w<QLabel>(e, "noticeDevise")
                  ->text()
                  .startsWith(QStringLiteral("Une seule devise est enregistrée (FC).")));
  EXPECT_EQ(w<QComboBox>(e, "provenance")->count(), 1);
  // With a single currency both lists fall back on it, so the two sides are the same.
  EXPECT_EQ(w<QComboBox>(e, "restitution")->currentText(), QStringLiteral("FC"));
  capturer(e, QStringLiteral("une_devise"));
  w<QToolButton>(e, "retour")->click();
  epuiserEvenements();
  ASSERT_NE(_fenetre->courant(), nullptr);
  EXPECT_EQ(_fenetre->courant()->objectName(), QStringLiteral("Dashboard"));
  // The home page is the only one left, so the arrow does not pile it on top of the exchange
  // screen.
  EXPECT_EQ(_fenetre->profondeur(), 1);
}

}  // namespace
