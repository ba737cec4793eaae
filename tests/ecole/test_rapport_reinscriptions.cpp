#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "core/montants.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "rapports_frais_support.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/rapport_reinscriptions_ecole.h"
#include "secteurs/ecole/rapports_frais_ecole.h"
#include "structure_support.h"
#include "ui/barre_message.h"

namespace rapportReinscriptionsTest {

namespace {
QString bareme(const QString& code, const QVariant& montant, const QString& devise) {
  return InscriptionEcoleService::encoderBareme(
      {{{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 300.0}, {"devise", "USD"}},
       {{"code", code}, {"libelle", "Réinscription"}, {"montant", montant}, {"devise", devise}}});
}
}  // namespace

class RapportReinscriptions : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    TermesSecteur::setSecteur(
        QString());  // the words are process-wide: another test may have left a university
    for (const char* a : {"2025-2026", "2026-2027"}) semer("anneescolaire", {{"nom", a}, {"code", a}});
    semer("fraisAutres", {{"code", "LAB"}, {"nom", "Laboratoire"}, {"montant", 10.0}});
    semer("fraisAutres", {{"code", "REI"}, {"nom", "Réinscription"}, {"montant", 100.0}});
  }
  void inscrire(const QString& m, const QString& nom, const QString& detail, const QString& classe = "C1",
                const QString& annee = "2026-2027") {
    semer("inscriptions_ecole", {{"iu", "INS" + m + annee},
                                 {"matricule", m},
                                 {"nom_complet", nom},
                                 {"annee_scolaire", annee},
                                 {"classe", classe},
                                 {"statut", "inscrit"},
                                 {"frais_detail", detail}});
  }
  void payer(const QString& m, double pv, const QString& annee = "2026-2027", const QString& code = "REI") {
    paiementFrais(m, pv, code, annee);
  }
  RapportReinscriptionsScreen* ouvrirRapport() {
    auto* e = new RapportReinscriptionsScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->pret(); }));
    return e;
  }
  static QStringList noms(const Rows& r) {
    QStringList n;
    for (const Row& l : r) n << l.value("matricule").toString();
    return n;
  }
};

// Who is listed, case by case: due from the frozen scale (net), paid for that fee and year only,
// compared in cents, with the switch on and off.
TEST_F(RapportReinscriptions, CasDuPayeEtDuSolde) {
  inscrire("A", "Alain", bareme("REI", 100.0, "USD"));  // 33.3 + 33.3 + 33.4: paid in full
  for (double pv : {33.3, 33.3, 33.4}) payer("A", pv);
  inscrire("B", "Berthe", bareme("REI", 100.0, "USD"));  // overpaid
  payer("B", 150);
  inscrire("C", "Carine", bareme("REI", 0.0, "USD"));  // full exemption
  inscrire("D", "Didier", bareme("REI", "80", "FC"));  // a text amount, part paid, a payment of last year
  payer("D", 20);
  payer("D", 30, "2025-2026");
  payer("D", 5, "2026-2027", "LAB");
  inscrire("E", "Émile", bareme("REI", 12.5, ""));  // nothing paid, no currency
  // No scale frozen yet (the pupil's sheet never opened) or one without the fee: this year's catalogue
  // fee (100, no currency) is owed all the same.
  inscrire("F1", "Fa", "");
  inscrire("F2", "Fb", "no");
  inscrire("F3", "Fc", "{pas du json");
  inscrire("F4", "Fd", bareme("LAB", 5.0, "USD"));  // scale without the fee
  inscrire("G", "Gaston", bareme("REI", 40.0, "USD"), "C2");
  inscrire("H", "Hervé", bareme("REI", 40.0, "USD"), "C1", "2025-2026");

  auto* e = ouvrirRapport();
  EXPECT_EQ(e->annee(), "2026-2027");
  EXPECT_EQ(e->frais(), "REI");  // the first fee whose name holds "inscription"
  struct Cas {
    bool soldes;
    QString classe;
    QStringList attendus;
    QString message;
  };
  // Names in lower case by character code: "émile" after "gaston".
  const QList<Cas> cas{{true, {}, {"D", "F1", "F2", "F3", "F4", "G", "E"}, {}},
                       {false, {}, {"A", "B", "C", "D", "F1", "F2", "F3", "F4", "G", "E"}, {}},
                       {true, "C2", {"G"}, {}},
                       {true, "C9", {}, "Aucun impayé pour ce frais."},
                       {false, "C9", {}, "Aucune inscription concernée par ce frais."}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(QString("%1 %2").arg(c.soldes).arg(c.classe).toStdString());
    e->soldesSeuls()->setChecked(c.soldes);
    e->choisirClasse(c.classe);
    attendre(e->_rechercher());
    EXPECT_EQ(noms(e->resultats()), c.attendus);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(BarreMessage::dernier(), c.message);
      EXPECT_TRUE(e->findChild<QLabel*>("aucunResultat")->isVisible());
    }
  }
  e->choisirClasse({});
  e->soldesSeuls()->setChecked(false);
  attendre(e->_rechercher());
  const Rows r = e->resultats();
  ASSERT_EQ(r.size(), 10);
  EXPECT_EQ(r.at(4).value("du").toDouble(), 100);
  EXPECT_EQ(r.at(4).value("devise").toString(), "");
  EXPECT_EQ(r.at(3).value("du").toDouble(), 80);
  EXPECT_EQ(r.at(3).value("paye").toDouble(), 20);
  EXPECT_EQ(e->findChild<QLabel*>("effectifImpayes")->text(), "10 apprenants");
  // A balance at or below zero in green, above it in red, both with two decimals.
  const QList<QLabel*> soldes = e->findChildren<QLabel*>("soldeImpaye");
  ASSERT_EQ(soldes.size(), 10);
  EXPECT_EQ(soldes.at(0)->text(), "0,00\u00a0USD");
  EXPECT_EQ(soldes.at(0)->property("role").toString(), "succes");
  EXPECT_EQ(soldes.at(1)->text(), "-50,00\u00a0USD");
  EXPECT_EQ(soldes.at(3)->text(), "60,00\u00a0FC");
  EXPECT_EQ(soldes.at(3)->property("role").toString(), "erreur");

  // Totals per currency in order of first appearance, the empty one as its own.
  const auto totaux = rapportsFraisEcole::totauxParDevise(r);
  ASSERT_EQ(totaux.size(), 3);
  EXPECT_EQ(totaux.at(0).devise, "USD");
  EXPECT_EQ(montants::centimes(totaux.at(0).du), 24000);  // A, B, C, G
  EXPECT_EQ(montants::centimes(totaux.at(0).paye), 25000);
  EXPECT_EQ(totaux.at(1).devise, "FC");
  EXPECT_EQ(totaux.at(2).devise, "");
  EXPECT_EQ(montants::centimes(totaux.at(2).du), 41250);  // E and F1-F4

  // The report: "Situation d'un frais" with the switch off, the empty currency as "-".
  e->findChild<QPushButton*>("genererPdfImpayes")->click();
  ASSERT_TRUE(fermerRapportGenere());
  EXPECT_FALSE(chargementPdfOuvert());
  const PdfRapportFrais pdf = lirePdfRapportFrais(e->dernierPdf());
  ASSERT_EQ(pdf.pages.size(), 1);
  const QString t = pdf.pages.first().simplified();
  for (const char* attendu :
       {"SITUATION D'UN FRAIS", "Frais: REI - Réinscription", "Classe: Toutes", "Effectif: 10", "Nom complet",
        "À payer", "80,00", "60,00", "12,50", "-50,00", "Page 1/1"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  capturerPdfRapportFrais(pdf, "frais_non_payes");
}

// No fee name holds "inscription" and no year is stored: nothing chosen, searching warns.
TEST_F(RapportReinscriptions, SansAnneeNiFraisChoisis) {
  DatabaseService::instance().execute("UPDATE fraisAutres SET nom='Autre' WHERE code='REI'");
  auto* e = ouvrirRapport();
  EXPECT_TRUE(e->frais().isEmpty());
  attendre(e->_rechercher());
  EXPECT_EQ(BarreMessage::dernier(), "Choisissez l'année scolaire et le frais.");
  _nav->back();
  DatabaseService::instance().execute("UPDATE anneescolaire SET status=1");
  e = ouvrirRapport();
  EXPECT_TRUE(e->annees().isEmpty());
  EXPECT_TRUE(e->annee().isEmpty());
}

// Online: a failed read says so and leaves no result; a long result makes a numbered multi-page PDF.
TEST_F(RapportReinscriptions, EnLigneEchecPuisRapportDePlusieursPages) {
  for (int i = 0; i < 130; ++i)
    inscrire(QString("M%1").arg(i, 3, 10, QLatin1Char('0')),
             QString("Élève %1").arg(i, 3, 10, QLatin1Char('0')), bareme("REI", 100.0, i % 3 ? "USD" : "FC"));
  enLigne(true);
  auto* e = ouvrirRapport();
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") == "get_paye_resume") return ReponseHttp::texte("pas du json");
    return std::nullopt;
  });
  attendre(e->_rechercher());
  serveurEssai().setIntercepteur(nullptr);
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur : ")) << BarreMessage::dernier().toStdString();
  EXPECT_TRUE(e->resultats().isEmpty());
  EXPECT_TRUE(e->findChild<QLabel*>("aucunResultat")->isVisible());
  attendre(e->_rechercher());
  ASSERT_EQ(e->resultats().size(), 130);
  e->findChild<QPushButton*>("genererPdfImpayes")->click();
  ASSERT_TRUE(fermerRapportGenere());
  const PdfRapportFrais pdf = lirePdfRapportFrais(e->dernierPdf());
  ASSERT_GE(pdf.pages.size(), 3);
  for (int i = 0; i < pdf.pages.size(); ++i)
    EXPECT_TRUE(pdf.pages.at(i).simplified().contains(
        QString("MERUVA par Quovane - Page %1/%2").arg(i + 1).arg(pdf.pages.size())))
        << i;
  EXPECT_TRUE(pdf.pages.first().contains("FRAIS NON PAYES"));
  EXPECT_TRUE(pdf.pages.last().contains("FC"));
  capturerPdfRapportFrais(pdf, "frais_non_payes_pages");
}

TEST_F(RapportReinscriptions, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "sans MERUVA_CAPTURES";
  inscrire("A", "Alain Mbala", bareme("REI", 100.0, "USD"));
  payer("A", 40);
  inscrire("B", "Berthe Kanku", bareme("REI", 25000.0, "FC"));
  auto* e = ouvrirRapport();
  e->soldesSeuls()->setChecked(false);
  attendre(e->_rechercher());
  epuiserEvenements();
  capturer(_nav, "frais_non_payes");
}

// The unpaid-fees report prints a long name and a twelve-digit matricule whole: columns fit their text.
TEST_F(RapportReinscriptions, ColonnesDuRapportALaMesureDuContenu) {
  const Rows lignes{{{"matricule", "261228132305"},
                     {"nom_complet", "Ngalula Mwamba Kabeya"},
                     {"classe", "1ère Scientifique"},
                     {"du", 250000.0},
                     {"paye", 0.0},
                     {"solde", 250000.0},
                     {"devise", "FC"}}};
  const QString t =
      lirePdfRapportFrais(rapportsFraisEcole::fraisNonPayesPdf(lignes, {"2026-2027", "REI", "", true}))
          .pages.value(0);
  for (const char* attendu : {"261228132305", "Ngalula Mwamba Kabeya", "1ère Scientifique"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("250\\s000,00")))) << t.toStdString();
  EXPECT_FALSE(t.contains(QChar(0x2026))) << t.toStdString();
}

}  // namespace rapportReinscriptionsTest
