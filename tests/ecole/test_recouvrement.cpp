#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/taches.h"
#include "rapports_frais_support.h"
#include "secteurs/ecole/documents_registre_reseau.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "secteurs/ecole/recouvrement_ecole.h"
#include "structure_support.h"
#include "ui/barre_message.h"

namespace recouvrementTest {

namespace {
QStringList codes(const Rows& r) {
  QStringList c;
  for (const Row& l : r) c << l.value("code").toString();
  return c;
}
}  // namespace

// Class C1 (SEC / OPT) of the current year 2026-2027, its pupils' own fees in two currencies.
class Recouvrement : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    raccorderEcole();
    PreferencesStore::instance().setString("devise", "USD");
    for (const char* a : {"2025-2026", "2026-2027"}) semer("anneescolaire", {{"nom", a}, {"code", a}});
    semer("sections", {{"code", "SEC"}, {"nom", "Secondaire"}});
    semer("optionsEcole", {{"code", "OPT"}, {"nom", "Scientifique"}, {"section", "SEC"}});
    semer("classes", {{"code", "C1"}, {"nom", "1ère Scientifique"}, {"optiona", "OPT"}});
    semer("fraisAutres", {{"code", "LAB"}, {"nom", "Laboratoire"}, {"montant", 50.0}, {"devise", "FC"}});
  }
  void eleve(const QString& code, double totFrais, const QString& devise = "USD",
             const QString& classe = "C1") {
    semer("apprenants", {{"code", code},
                         {"nom", "Nom" + code},
                         {"postnom", "Post"},
                         {"prenom", "Pre"},
                         {"sexe", "F"},
                         {"tel_tutaire", "0810000000"},
                         {"classe", classe},
                         {"section", "SEC"},
                         {"optiona", "OPT"},
                         {"tot_frais", totFrais},
                         {"paye", 999.0},  // the file's own `paye` is never read
                         {"devise", devise}});
  }
  void payer(const QString& m, double pv, const QString& code = "FRSC", const QString& annee = "2026-2027") {
    paiementFrais(m, pv, code, annee);
  }
  void bareme(const QString& m, const QString& classe, const QString& code, double net) {
    semer("inscriptions_ecole",
          {{"iu", "INS" + m},
           {"matricule", m},
           {"annee_scolaire", "2026-2027"},
           {"classe", classe},
           {"section", "SEC"},
           {"optiona", "OPT"},
           {"frais_detail", InscriptionEcoleService::encoderBareme({{{"code", code}, {"montant", net}}})}});
  }
  static recouvrementEcole::Criteres criteres(const QString& critere, const QString& frais = "FRSC") {
    return {"OPT", "SEC", "C1", critere, frais, "2026-2027"};
  }
  void semerClasse() {
    eleve("P1", 100);
    for (double pv : {33.3, 33.3, 33.4}) payer("P1", pv);  // paid in full, in cents
    eleve("P2", 100);
    payer("P2", 40);
    eleve("P3", 100, "FC");
    eleve("P4", 0);
    eleve("P5", 100);
    bareme("P5", "C1", "FRSC", 0);  // a full bursary
    eleve("P6", 100);
    payer("P6", 30, "FRSC", "2025-2026");  // another year
    eleve("P7", 100, "USD", "C2");
    eleve("P8", 100);
    bareme("P8", "C2", "FRSC", 60);  // enrolled in another class that year: the file's fee stands
  }
};

// Who each criterion keeps, on "FRSC": what was paid that year on the fee, the due from the year's
// scale, cents compared, and a minimum read from any text holding a digit.
TEST_F(Recouvrement, SelectionParCritere) {
  semerClasse();
  for (const bool enLigneOui : {false, true}) {
    SCOPED_TRACE(enLigneOui ? "en ligne" : "local");
    enLigne(enLigneOui);
    const recouvrementEcole::Donnees d = attendre(recouvrementEcole::lire(criteres("x")));
    ASSERT_EQ(d.lignes.size(), 7);
    const QList<QPair<QString, QStringList>> cas{
        {"Ceux qui ont payé la totalité", {"P1"}},
        {"Ceux qui n ont pas payé la totalité", {"P2", "P3", "P6", "P8"}},
        {"Ceux qui n ont rien payé", {"P3", "P6", "P8"}},
        {"30", {"P1", "P2"}},
        {"40,5", {"P1"}},
        {"0", {"P1", "P2", "P3", "P4", "P5", "P6", "P8"}},
        {"au moins 40", {"P1", "P2", "P3", "P4", "P5", "P6", "P8"}},  // no number: a minimum of 0
        {"abc", {}}};
    for (const auto& [critere, attendus] : cas)
      EXPECT_EQ(codes(rapportsFraisEcole::selectionRecouvrement(d.lignes, critere)), attendus)
          << critere.toStdString();
    EXPECT_EQ(d.entete.libelleFrais, "Frais Scolaire");
    EXPECT_EQ(d.entete.classe, "1ère Scientifique");
    EXPECT_EQ(d.entete.section, "Secondaire");
  }
}

// The PDF of "FRSC": the pupils' own currencies totalled apart, in order of appearance (the
// server's pupil rows carry one; the device's fall back on the firm's).
TEST_F(Recouvrement, RapportFraisScolaire) {
  semerClasse();
  enLigne(true);
  auto* ecran = new QWidget;
  _nav->push(ecran);
  const int avant = recouvrementEcole::rapportsFinis();
  lancerTache(
      [](QPointer<QWidget> e) -> QCoro::Task<> {
        co_await recouvrementEcole::_openRecouvrementReport(e, criteres("Ceux qui n ont rien payé"));
      }(ecran),
      "recouvrement");
  ASSERT_TRUE(fermerRapportGenere());
  ASSERT_TRUE(attendreQue([&] { return recouvrementEcole::rapportsFinis() > avant; }));
  EXPECT_FALSE(chargementPdfOuvert());
  const PdfRapportFrais pdf = lirePdfRapportFrais(recouvrementEcole::dernierPdf());
  ASSERT_EQ(pdf.pages.size(), 1);
  const QString t = pdf.pages.first().simplified();
  for (const char* attendu : {"RECOUVREMENT - FRAIS SCOLAIRE", "Section: Secondaire", "Option: Scientifique",
                              "Classe: 1ère Scientifique", "Catégorie: Ceux qui n ont rien payé",
                              "Apprenants: 3", "Tot à payer", "Totaux par devise", "NomP3", "Page 1/1"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  // P3 in FC comes before P6 and P8 in USD; the totals follow that order.
  const qsizetype totaux = t.indexOf("Totaux par devise");
  EXPECT_LT(t.indexOf("FC 100,00 0,00 100,00", totaux), t.indexOf("USD 200,00 0,00 200,00", totaux))
      << t.toStdString();
  capturerPdfRapportFrais(pdf, "recouvrement");
}

// A fee nobody paid: the list of those who have not paid it all holds every pupil who owes it, on the
// printed report as in the selection.
TEST_F(Recouvrement, UnFraisQuePersonneNAPayeListeTousCeuxQuiLeDoivent) {
  semerClasse();
  auto* ecran = new QWidget;
  _nav->push(ecran);
  const int avant = recouvrementEcole::rapportsFinis();
  lancerTache(
      [](QPointer<QWidget> e) -> QCoro::Task<> {
        co_await recouvrementEcole::_openRecouvrementReport(
            e, criteres("Ceux qui n ont pas payé la totalité", "LAB"));
      }(ecran),
      "recouvrement");
  ASSERT_TRUE(fermerRapportGenere());
  ASSERT_TRUE(attendreQue([&] { return recouvrementEcole::rapportsFinis() > avant; }));
  const QString t = lirePdfRapportFrais(recouvrementEcole::dernierPdf()).pages.value(0).simplified();
  EXPECT_TRUE(t.contains("Apprenants: 7")) << t.toStdString();
  for (const char* p : {"NomP1", "NomP3", "NomP5", "NomP8"}) EXPECT_TRUE(t.contains(p)) << p;
}

// Another fee: the catalogue's amount, replaced by the year's scale where it holds the fee; a code
// gone from the catalogue titles the report and is due 0. A long class runs over numbered pages.
TEST_F(Recouvrement, AutreFraisEtPlusieursPages) {
  for (int i = 0; i < 90; ++i) eleve(QString("Q%1").arg(i, 2, 10, QLatin1Char('0')), 0);
  bareme("Q01", "C1", "LAB", 20);
  payer("Q01", 20, "LAB");
  payer("Q02", 10, "LAB");
  payer("Q03", 10, "LAB", "2025-2026");
  Rows lignes = attendre(recouvrementEcole::lire(criteres("0", "LAB"))).lignes;
  ASSERT_EQ(lignes.size(), 90);
  EXPECT_EQ(lignes.at(1).value("tot_frais").toDouble(), 20);
  EXPECT_EQ(lignes.at(2).value("tot_frais").toDouble(), 50);
  EXPECT_EQ(codes(rapportsFraisEcole::selectionRecouvrement(lignes, "Ceux qui ont payé la totalité")),
            QStringList({"Q01"}));
  // Everyone but Q01 still owes on it, whether they paid part of it or nothing.
  const QStringList pasTout =
      codes(rapportsFraisEcole::selectionRecouvrement(lignes, "Ceux qui n ont pas payé la totalité"));
  EXPECT_EQ(pasTout.size(), 89);
  EXPECT_FALSE(pasTout.contains("Q01"));
  for (const char* q : {"Q00", "Q02", "Q03", "Q89"}) EXPECT_TRUE(pasTout.contains(q)) << q;

  const recouvrementEcole::Donnees inconnu = attendre(recouvrementEcole::lire(criteres("0", "XYZ")));
  EXPECT_EQ(inconnu.entete.libelleFrais, "XYZ");
  EXPECT_EQ(inconnu.lignes.at(0).value("tot_frais").toDouble(), 0);

  int pages = 0;
  const recouvrementEcole::Donnees d = attendre(recouvrementEcole::lire(criteres("0", "LAB")));
  const QByteArray octets = rapportsFraisEcole::recouvrementPdf(
      rapportsFraisEcole::selectionRecouvrement(d.lignes, "0"), d.entete, &pages);
  const PdfRapportFrais pdf = lirePdfRapportFrais(octets);
  ASSERT_GE(pdf.pages.size(), 3);
  EXPECT_EQ(pages, pdf.pages.size());
  for (int i = 0; i < pdf.pages.size(); ++i)
    EXPECT_TRUE(pdf.pages.at(i).simplified().contains(QString("Page %1/%2").arg(i + 1).arg(pdf.pages.size())))
        << i;
  EXPECT_TRUE(pdf.pages.first().simplified().contains("RECOUVREMENT - LABORATOIRE"));
  EXPECT_TRUE(pdf.pages.last().simplified().contains("FC 4 470,00 30,00 4 440,00"))
      << pdf.pages.last().toStdString();
}

// Both recovery documents (the desk's and the local-network register's) keep a long name and a long
// matricule whole, wrapped in their cells where the page lacks room, never cut short with "…".
TEST_F(Recouvrement, NomsEtMatriculesJamaisCoupes) {
  const Row long1{{"code", "2612291447730012"},
                  {"nom", "Jean-Pierre Ekofo Mbuyamba Kalonji"},
                  {"postnom", "Tshimanga Kabasele"},
                  {"prenom", "Marie Chantal"},
                  {"sexe", "F"},
                  {"tel_tutaire", "+243 810 000 000"},
                  {"tot_frais", 450.0},
                  {"paye", 125.5},
                  {"devise", "USD"}};
  const Row court{{"code", "Q1"}, {"nom", "Ali"},      {"postnom", "B"}, {"prenom", "C"},
                  {"sexe", "M"},  {"tot_frais", 10.0}, {"paye", 0.0}};
  rapportsFraisEcole::EnteteRecouvrement e;
  e.libelleFrais = "Frais Scolaire";
  e.codeFrais = "FRSC";
  e.deviseDefaut = "USD";
  documentsRegistreReseau::EnteteClasse c;
  c.nomFrais = "Frais Scolaire";
  const struct {
    const char* document;
    QByteArray pdf;
  } cas[] = {
      {"guichet", rapportsFraisEcole::recouvrementPdf({long1, court}, e)},
      {"registre", documentsRegistreReseau::recouvrementPdf({long1, court}, c, horloge::maintenant())}};
  for (const auto& k : cas) {
    SCOPED_TRACE(k.document);
    const QString texte = textePdf(k.pdf, BlancsPdf::Ordinaires);
    EXPECT_FALSE(texte.contains(QChar(0x2026))) << texte.toStdString();
    EXPECT_TRUE(texte.contains("2612291447730012")) << texte.toStdString();
    for (const QString& mot : (long1.value("nom").toString() + ' ' + long1.value("postnom").toString() + ' ' +
                               long1.value("prenom").toString())
                                  .split(' '))
      EXPECT_TRUE(texte.contains(mot)) << mot.toStdString();
    EXPECT_TRUE(texte.contains("Ali"));
  }
}

// The criteria dialog: sheets, refusals, the type switch, then the report over the register.
TEST_F(Recouvrement, DialogueDesCriteres) {
  semerClasse();
  auto* registre = new QWidget;
  registre->setObjectName("registre");
  _nav->push(registre);
  auto* d = qobject_cast<DialogueRecouvrement*>(_nav->push("showRecouvrerAutreDialog"));
  ASSERT_NE(d, nullptr);
  const auto refus = [d] {
    BarreMessage::montrer(d, "repère");
    d->findChild<QPushButton*>("rechercherRecouvrement")->click();
    return BarreMessage::dernier() == "Veuillez renseigner tous les critères correctement!";
  };
  EXPECT_TRUE(refus());
  // The category sheet.
  QTest::mouseClick(d->champCritere(), Qt::LeftButton);
  QDialog* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleCategorie")) != nullptr; }));
  auto* liste = f->findChild<QListWidget*>("listeCategories");
  ASSERT_EQ(liste->count(), 3);
  Q_EMIT liste->itemClicked(liste->item(1));
  ASSERT_TRUE(attendreQue([] { return dialogue("feuilleCategorie") == nullptr; }));
  EXPECT_EQ(d->champCritere()->text(), "Ceux qui n ont pas payé la totalité");
  // The fee sheet: "Frais Scolaire :" first, then the catalogue, each fee in its own currency (the firm
  // counts in USD, the laboratory in FC).
  QTest::mouseClick(d->champFrais(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleFrais")) != nullptr; }));
  liste = f->findChild<QListWidget*>("listeFrais");
  ASSERT_EQ(liste->count(), 3);
  EXPECT_EQ(liste->item(0)->text(), "Frais Scolaire :");
  EXPECT_EQ(liste->item(2)->text(), "LAB - Laboratoire - Montant: 50,00\u00a0FC");
  Q_EMIT liste->itemClicked(liste->item(0));
  ASSERT_TRUE(attendreQue([] { return dialogue("feuilleFrais") == nullptr; }));
  EXPECT_EQ(d->champFrais()->text(), "FRSC");
  QTest::mouseClick(d->champAnnee(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleAnnee")) != nullptr; }));
  EXPECT_EQ(f->windowTitle(), "Choisissez une année scolaire");
  liste = f->findChild<QListWidget*>("listeAnnees");
  Q_EMIT liste->itemClicked(liste->findItems("2026-2027", Qt::MatchExactly).first());
  ASSERT_TRUE(attendreQue([] { return dialogue("feuilleAnnee") == nullptr; }));
  EXPECT_TRUE(refus());  // still no class
  d->choisirClasse("SEC", "OPT", "C1");
  // A minimum that is no number is refused; the type switch empties the criterion.
  d->choisirType("montant");
  EXPECT_TRUE(d->champCritere()->text().isEmpty());
  d->champCritere()->setText("beaucoup");
  EXPECT_TRUE(refus());
  d->champCritere()->setText("40,5");
  const int avant = recouvrementEcole::rapportsFinis();
  d->findChild<QPushButton*>("rechercherRecouvrement")->click();
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "registre"; }));
  ASSERT_TRUE(fermerRapportGenere());
  ASSERT_TRUE(attendreQue([&] { return recouvrementEcole::rapportsFinis() > avant; }));
  const QString t = lirePdfRapportFrais(recouvrementEcole::dernierPdf()).pages.value(0).simplified();
  EXPECT_TRUE(t.contains("Catégorie: 40,5")) << t.toStdString();
  EXPECT_TRUE(t.contains("Apprenants: 1"));

  // An empty catalogue offers nothing, "FRSC" included; no year, no sheet.
  DatabaseService::instance().execute("UPDATE fraisAutres SET status=1");
  DatabaseService::instance().execute("UPDATE anneescolaire SET status=1");
  d = qobject_cast<DialogueRecouvrement*>(_nav->push("showRecouvrerAutreDialog"));
  attendre(d->choisirFrais());
  EXPECT_EQ(BarreMessage::dernier(), "Aucun frais disponible.");
  attendre(d->choisirAnnee());
  EXPECT_EQ(BarreMessage::dernier(), "Aucune année d'entrée disponible.");
  EXPECT_EQ(dialogue("feuilleFrais"), nullptr);
}

// Online: a read that fails closes the loader and says why over the register.
TEST_F(Recouvrement, EchecDeLectureEnLigne) {
  semerClasse();
  enLigne(true);
  auto* ecran = new QWidget;
  _nav->push(ecran);
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") == "get_paye_resume") return ReponseHttp::texte("panne", 500);
    return std::nullopt;
  });
  const QByteArray pdf = attendre(recouvrementEcole::_openRecouvrementReport(ecran, criteres("0")));
  EXPECT_TRUE(pdf.isEmpty());
  EXPECT_FALSE(chargementPdfOuvert());
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur : ")) << BarreMessage::dernier().toStdString();
}

TEST_F(Recouvrement, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "sans MERUVA_CAPTURES";
  semerClasse();
  _nav->push(new QWidget);
  auto* d = qobject_cast<DialogueRecouvrement*>(_nav->push("showRecouvrerAutreDialog"));
  epuiserEvenements();
  capturer(_nav, "recouvrement_dialogue");
  QTest::mouseClick(d->champCritere(), Qt::LeftButton);
  QDialog* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleCategorie")) != nullptr; }));
  capturer(f, "recouvrement_categories");
  f->reject();
  QTest::mouseClick(d->champFrais(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleFrais")) != nullptr; }));
  capturer(f, "recouvrement_frais");
  f->reject();
}

}  // namespace recouvrementTest
