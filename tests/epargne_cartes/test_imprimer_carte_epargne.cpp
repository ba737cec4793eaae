#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "secteurs/epargne_cartes/imprimer_carte_epargne.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace testImprimerCarteEpargne {

namespace {
// Two squares of 1000 give the amount of 2000. `nombre_case` is present whatever the type, so a
// withdrawal without that line shows that the type decides and not a missing value.
QVariantMap recu(const QString& type = QStringLiteral("depot"),
                 const QString& titre = QStringLiteral("Dépôt")) {
  return {{"type", type},
          {"titre", titre},
          {"membre", "Mukendi Jean"},
          {"telephone", "0990001122"},
          {"numero", "48213"},
          {"devise", "FC"},
          {"mois", "Mars"},
          {"annee", "2025"},
          {"mise", 1000.0},
          {"date_operation", "2025-03-07"},
          {"montant", 2000.0},
          {"nombre_case", 2},
          {"solde", 1000.0},
          {"user", "Agent Kabila"},
          {"iu", "20250307110005"}};
}

// Amounts use U+202F between thousands and U+00A0 before the currency; turning both into plain
// spaces lets the expected texts be typed normally.
QString plat(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  t.replace(QChar(0x00A0), QLatin1Char(' '));
  return t;
}

// Keeps the labels in printing order, so one comparison checks both which lines exist and their
// sequence.
QStringList libelles(const ImprimerCarteEpargne::Lignes& l) {
  QStringList r;
  for (const auto& [libelle, valeur] : l) r << libelle;
  return r;
}

// Holds the print dialog until the test lets it go, so a running print can be looked at.
class SpoolRetenu : public SpoolImpression {
 public:
  // The pointer clears itself when the object is destroyed, so deleting that object is how a test
  // releases the print. Left null, nothing is held.
  QPointer<QObject> verrou;
  QCoro::Task<bool> dialogue(ConstructeurPdf c, QString nom, FormatPdf f) override {
    if (verrou) co_await attendreTantQueVit(verrou, std::chrono::milliseconds(-1));
    co_return co_await SpoolImpression::dialogue(std::move(c), nom, f);
  }
  // Jobs for a chosen receipt printer come this way and not through the dialog, so both paths need
  // the same hold.
  QCoro::Task<bool> imprimerSilencieux(QString imprimante, QByteArray pdf, QString nom,
                                       FormatPdf f) override {
    if (verrou) co_await attendreTantQueVit(verrou, std::chrono::milliseconds(-1));
    co_return co_await SpoolImpression::imprimerSilencieux(imprimante, pdf, nom, f);
  }
};

class ImprimerCarteEpargneTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The date of issue on the A4 page comes from this clock.
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0, 5)));
    chemins::setDossierDocuments(dossier() + QStringLiteral("/documents"));
    // "null" is stored as text on purpose: a mention with that value must not be printed.
    for (const auto& [cle, valeur] : {std::pair{"entreprise", "Likelemba Plus"},
                                      {"adresse", "Av. du Lac 12, Goma"},
                                      {"telephone", "+243 990 000 111"},
                                      {"mention_facture", "null"},
                                      {"meruva", "oui"},
                                      {"nom", "Agent Kabila"}})
      PreferencesStore::instance().setString(QString::fromLatin1(cle), QString::fromUtf8(valeur));
    // The test keeps its own share of the spool so that it can read the records after the service
    // has used it.
    _spool = std::make_shared<SpoolRetenu>();
    ServiceImpression::definir(_spool);
    // With no roll width chosen, the ticket falls back to 58 mm.
    LargeurTicket::choisir(std::nullopt);
    // The navigator creates pages by name, so the name must be registered before `push`.
    Pages::enregistrer(QStringLiteral("ImprimerCarteEpargne"),
                       [](const QVariantMap& d) { return new ImprimerCarteEpargne(d); });
  }
  void TearDown() override {
    // The window goes first, because its page may still be using the spool and the clock that are
    // reset next.
    _fenetre.reset();
    ServiceImpression::definir(nullptr);
    _spool.reset();
    // One test picks a printer; left in place, it would send the next test's print down the silent
    // path.
    ImprimantesChoisies::choisirRecu(QString());
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // The window is held by the fixture, so the returned page lives until the next call or the
  // teardown. The cast gives null if another page is on top.
  ImprimerCarteEpargne* ouvrir(const QVariantMap& d) {
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(720, 820);
    _fenetre->push(QStringLiteral("ImprimerCarteEpargne"), d);
    _fenetre->show();
    return qobject_cast<ImprimerCarteEpargne*>(_fenetre->courant());
  }
  void capturerEcran(const QString& nom) {
    capturerDeuxThemes(_fenetre.get(), QStringLiteral("epargne_") + nom);
  }
  std::shared_ptr<SpoolRetenu> _spool;
  std::unique_ptr<Navigateur> _fenetre;
};

TEST_F(ImprimerCarteEpargneTest, LignesSelonLOperationEtLesCles) {
  const QStringList depot = libelles(ImprimerCarteEpargne::_lignes(recu(), "A"));
  EXPECT_EQ(depot, (QStringList{"Membre", "Téléphone", "Opération", "N° Carte", "Mise", "Période",
                                "Nombre de cases", "Montant", "Solde", "Date", "Agent", "N° Reçu"}));
  // An empty telephone drops its line, while an empty month only shortens the period to the year.
  QVariantMap retrait = recu("retrait", "Retrait");
  retrait["telephone"] = "";
  retrait["mois"] = "";
  EXPECT_EQ(libelles(ImprimerCarteEpargne::_lignes(retrait, "A")),
            (QStringList{"Membre", "Opération", "N° Carte", "Mise", "Période", "Montant", "Solde", "Date",
                         "Agent", "N° Reçu"}));
  const auto lignes = ImprimerCarteEpargne::_lignes(retrait, "A");
  EXPECT_EQ(lignes.at(4).second, "2025");  // a year alone
  QVariantMap carte = recu("carte", "Achat de carte");
  // With neither month nor year the period has nothing to show and its line goes too.
  carte["annee"] = "";
  carte["mois"] = "";
  carte["montant"] = "1500.5";  // text read as a number
  const auto l = ImprimerCarteEpargne::_lignes(carte, "A");
  EXPECT_FALSE(libelles(l).contains("Période"));
  EXPECT_FALSE(libelles(l).contains("Nombre de cases"));
  // Index 5 is the amount: member, telephone, operation, card number and stake come before it.
  EXPECT_EQ(plat(l.at(5).second), "1 500,50 FC");
  // Missing keys fall back: a deposit titled "Opération", numbers at 0.
  const auto vide = ImprimerCarteEpargne::_lignes({}, QString());
  // Twelve lines less the telephone and the period. The number of squares stays, since a missing
  // type counts as a deposit.
  EXPECT_EQ(libelles(vide).size(), 10);
  EXPECT_EQ(vide.at(1).second, "Opération");
  EXPECT_EQ(vide.at(4).second, "0");
  // Without a currency the amount ends at its digits, with no trailing space.
  EXPECT_EQ(plat(vide.at(5).second), "0,00");
}

TEST_F(ImprimerCarteEpargneTest, UneImpressionA4AutomatiqueSurLeSpoolEtReimprimerBloqueEntreTemps) {
  // A chosen receipt printer makes the print silent, which is why no dialog is recorded further
  // down.
  ImprimantesChoisies::choisirRecu(QStringLiteral("Caisse 58"));
  auto* verrou = new QObject;
  // The hold must be in place before the page opens, as printing starts on its own.
  _spool->verrou = verrou;
  ImprimerCarteEpargne* e = ouvrir(recu());
  ASSERT_TRUE(e);
  ASSERT_TRUE(attendreQue([e] { return e->impressionEnCours(); }));
  EXPECT_EQ(e->format(), "a4");
  EXPECT_FALSE(e->findChild<QPushButton*>("reimprimer")->isEnabled());
  // The bar's print icon still opens the dialog, whose "Imprimer" waits for the running print.
  e->findChild<QToolButton*>("imprimerBarre")->click();
  auto* d = _fenetre->window()->findChild<QDialog*>("formatImpression");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QRadioButton*>("format_thermique")->text(), "Format Thermique (58mm)");
  d->findChild<QPushButton*>("imprimerFormat")->click();
  ASSERT_TRUE(attendreQue([e] { return e->impressionEnCours(); }));
  // Releases the held print.
  delete verrou;
  ASSERT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
  // Gives a second job the chance to reach the spool before the jobs are counted.
  epuiserEvenements();
  const auto travaux = _spool->travaux();
  // The "Imprimer" clicked during the running print must not add a second job.
  ASSERT_EQ(travaux.size(), 1u);
  EXPECT_TRUE(_spool->dialogues.empty());
  EXPECT_TRUE(e->findChild<QPushButton*>("reimprimer")->isEnabled());
  EXPECT_TRUE(travaux.front().value("tache").toString().startsWith("Recu_epargne_"));
  EXPECT_EQ(travaux.front().value("imprimante").toString(), "Caisse 58");
  EXPECT_EQ(travaux.front().value("pages").toInt(), 1);
  // The page is built again directly with the same receipt, header and clock, so its content can
  // be read without going through the spool.
  const QByteArray a4 = ImprimerCarteEpargne::_createPdfA4(recu(), e->entete(), horloge::maintenant());
  // A4 is 210 mm wide: 210 / 25.4 * 72 gives about 595 points.
  EXPECT_NEAR(taillesPagesPdf(a4).front().width(), 595, 1);
  const QString texte = plat(texteDuPdf(a4));
  for (const char* attendu :
       {"Likelemba Plus", "Av. du Lac 12, Goma", "Tel: +243 990 000 111", "REÇU - DÉPÔT",
        "Date d'édition : 07/03/2025 11:00", "Agent : Agent Kabila", "Nombre de cases", "2 000,00 FC",
        "1 000,00 FC", "20250307110005", "Scannez pour vérifier"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
  // Checked on the unflattened characters: the narrow space between thousands must survive copying
  // from the PDF.
  EXPECT_TRUE(caracteresCopiables(a4).contains(QChar(0x202F)));
  // Both codes of the page, the header's and the foot's, read as the receipt number.
  const QImage page = rendrePagesPdf(a4, 150).front();
  // The cut after the top quarter puts each code in its own image, so a missing one cannot hide
  // behind the other.
  const int coupe = page.height() / 4;
  EXPECT_EQ(lireCodes(page.copy(0, 0, page.width(), coupe)), QStringList{"20250307110005"});
  EXPECT_EQ(lireCodes(page.copy(0, coupe, page.width(), page.height() - coupe)),
            QStringList{"20250307110005"});
  capturer(rendrePagesPdf(a4, 100).front(), QStringLiteral("epargne_recu_a4"));
}

TEST_F(ImprimerCarteEpargneTest, RouleauDe58mmMentionEtMarque) {
  const QVariantMap retrait = recu("retrait", "Retrait");
  ImprimerCarteEpargne::Entete e = ImprimerCarteEpargne::lireEntete(retrait);
  const QByteArray ticket = ImprimerCarteEpargne::_createPdfThermique(retrait, e);
  const auto tailles = taillesPagesPdf(ticket);
  ASSERT_FALSE(tailles.empty());
  // 58 / 25.4 * 72 gives 164.41 points.
  EXPECT_NEAR(tailles.front().width(), 164.41, 1);  // no roll chosen, no width in the printer's name
  // 100 mm, by the same conversion.
  EXPECT_NEAR(tailles.front().height(), 283.46, 1);
  QString texte = plat(texteDuPdf(ticket));
  for (const char* attendu : {"REÇU - RETRAIT", "Membre:", "Solde:", "Application: MERUVA", "par Quovane"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
  EXPECT_FALSE(texte.contains("Nombre de cases"));
  EXPECT_FALSE(texte.contains("null"));
  // The roll carries a single code, where the A4 page has two.
  EXPECT_EQ(lireCodes(rendrePagesPdf(ticket, 300).front()), QStringList{"20250307110005"});
  capturer(rendrePagesPdf(ticket, 200).front(), QStringLiteral("epargne_recu_rouleau"));

  // Only the header struct changes here; the drawing takes the mention and the mark from it and
  // not from the preferences.
  e.mention = QStringLiteral("Merci, à demain");
  e.meruva = QStringLiteral("non");
  texte = plat(texteDuPdf(ImprimerCarteEpargne::_createPdfThermique(retrait, e)));
  EXPECT_TRUE(texte.contains("Merci, à demain"));
  EXPECT_FALSE(texte.contains("MERUVA"));

  // An absent firm name prints as "Association"; the agent falls back to the signed-in name.
  PreferencesStore::instance().remove(QStringLiteral("entreprise"));
  // The receipt's own `user` would win, so it is removed for the fallback to show.
  QVariantMap sansAgent = retrait;
  sansAgent.remove("user");
  const ImprimerCarteEpargne::Entete a = ImprimerCarteEpargne::lireEntete(sansAgent);
  EXPECT_EQ(a.entreprise, "Association");
  EXPECT_EQ(a.agent, "Agent Kabila");
}

TEST_F(ImprimerCarteEpargneTest, FormatChoisiGardeMemeAnnuleEtTexteDuPartage) {
  ImprimerCarteEpargne* e = ouvrir(recu());
  // No receipt printer is chosen here, so the automatic A4 print goes through the dialog. It must
  // be finished before the next steps, or the later counts would be off.
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 1; }));
  ASSERT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
  capturerEcran(QStringLiteral("recu"));
  e->findChild<QPushButton*>("reimprimer")->click();
  auto* d = _fenetre->window()->findChild<QDialog*>("formatImpression");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QRadioButton*>("format_a4")->isChecked());
  d->findChild<QRadioButton*>("format_thermique")->click();
  d->findChild<QPushButton*>("annulerFormat")->click();
  // The radio button sets the format at once; cancelling only gives up the print, as the unchanged
  // number of dialogs shows.
  EXPECT_EQ(e->format(), "thermique");
  EXPECT_EQ(_spool->dialogues.size(), 1u);
  attendre(e->_imprimer());
  // No receipt printer: the roll opens in the viewer.
  ASSERT_EQ(_spool->apercus.size(), 1u);
  EXPECT_NEAR(taillesPagesPdf(_spool->apercus.back().pdf).front().width(), 164.41, 1);

  // A failed print says so and leaves the screen ready for another try.
  e->montrerChoixFormat();
  d = _fenetre->window()->findChild<QDialog*>("formatImpression");
  ASSERT_TRUE(d);
  // Back to A4, because the roll opens in the viewer and would not reach the dialog that is made
  // to fail.
  d->findChild<QRadioButton*>("format_a4")->click();
  d->findChild<QPushButton*>("annulerFormat")->click();
  _spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  attendre(e->_imprimer());
  // Only the start is compared, as the rest is the text of the error.
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur impression: "))
      << BarreMessage::dernier().toStdString();
  EXPECT_TRUE(e->findChild<QPushButton*>("reimprimer")->isEnabled());

  // The variable does not hide the namespace: before `::`, name lookup skips variables.
  Partage partage;
  partage::setAction([&](const Partage& p) {
    partage = p;
    return true;
  });
  e->findChild<QPushButton*>("partager")->click();
  // The action refers to a local variable, so it is removed as soon as the click has used it.
  partage::setAction({});
  const QString tirets(19, QLatin1Char('-'));
  // The shared text is shorter than the printed receipt: no telephone, operation or period line.
  // The last empty entry means that the text ends with a line break.
  EXPECT_EQ(plat(partage.texte).split(QLatin1Char('\n')),
            (QStringList{"REÇU - DÉPÔT — Likelemba Plus", tirets, "Membre : Mukendi Jean", "N° Carte : 48213",
                         "Mise : 1 000,00 FC", "Nombre de cases : 2", "Montant : 2 000,00 FC",
                         "Solde : 1 000,00 FC", "Date : 2025-03-07", "Agent : Agent Kabila",
                         "N° Reçu : 20250307110005", tirets, "Merci de votre confiance", ""}));
  // The receipt number in the file name keeps the files of different receipts apart.
  EXPECT_EQ(partage.fichier, QDir(copieTravail::dossier()).filePath("recu_epargne_20250307110005.txt"));
  QFile f(partage.fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), partage.texte);
  // The same receipt as a withdrawal loses its squares here too, as it does in print.
  const QString retrait = ImprimerCarteEpargne::textePartage(recu("retrait", "Retrait"), e->entete());
  EXPECT_FALSE(retrait.contains("Nombre de cases"));
}
}  // namespace

}  // namespace testImprimerCarteEpargne
