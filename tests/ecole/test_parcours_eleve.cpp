#include <gtest/gtest.h>

#include "core/database_service.h"
#include "ecole_support.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/parcours_eleve.h"
#include "support/fixtures.h"

namespace parcoursEleveTest {
using namespace parcoursEleve;  // inside the file's namespace, so it stays out of unity neighbours

TEST(ParcoursRegles, TempsEtAppreciation) {
  const QList<std::pair<QString, std::optional<int>>> minutes{
      {"07:45", 465},     {"07:45:10", 465},      {"0745", std::nullopt}, {"8h15", std::nullopt},
      {"", std::nullopt}, {"null", std::nullopt}, {"08:x", std::nullopt}, {"x:30", std::nullopt}};
  for (const auto& [texte, attendu] : minutes) EXPECT_EQ(_minutes(texte), attendu) << texte.toStdString();
  const QList<std::pair<int, QString>> durees{{0, "0 min"}, {-3, "0 min"}, {5, "5 min"}, {59, "59 min"},
                                              {60, "1h00"}, {65, "1h05"},  {120, "2h00"}};
  for (const auto& [m, attendu] : durees) EXPECT_EQ(_fmtDuree(m), attendu) << m;
  struct Cas {
    int jours, presences, retard;
    const char* attendu;
  };
  for (const Cas& c : std::vector<Cas>{{20, 18, 5, "Régulier et ponctuel"},
                                       {20, 18, 6, "Régulier"},
                                       {20, 14, 3, "Ponctuel"},
                                       {20, 14, 6, "Assez régulier"},
                                       {20, 13, 0, "Irrégulier"},
                                       {20, 25, 0, "Régulier et ponctuel"},
                                       {0, 3, 0, "—"}})
    EXPECT_EQ(appreciation(c.jours, c.presences, c.retard), QString::fromUtf8(c.attendu))
        << c.jours << c.presences;

  _AnneeParcours a;
  a.annee = "2026-2027";
  const QList<std::pair<QString, QString>> statuts{{"promu", "Promu(e)"},
                                                   {"redoublant", "Redoublant(e)"},
                                                   {"parti", "Parti(e)"},
                                                   {"diplome", "Diplômé(e)"},
                                                   {"inscrit", "En cours"}};
  for (const auto& [s, t] : statuts) {
    a.statut = s;
    EXPECT_EQ(_statutAffiche(a, "2026-2027").texte, t);
  }
  EXPECT_EQ(_statutAffiche(a, "2027-2028").texte, "Non clôturée");
  a.statut = "diplome";
  EXPECT_EQ(_statutAffiche(a, "x").couleur, QColor(106, 27, 154));
  EXPECT_EQ(_nomRef({{"C1", "1ère A"}}, ""), "-");
  EXPECT_EQ(_nomRef({{"C1", "1ère A"}}, "C1"), "1ère A");
  EXPECT_EQ(_nomRef({{"C1", "1ère A"}}, "C9"), "C9");
}

// A pupil with three years: the current one without a stored scale, a past one with its scale and a
// fee paid outside it, and a year known only from a payment.
class ParcoursEleve : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    semer("anneescolaire",
          {{"nom", "2025-2026"}, {"code", "A26"}, {"date_debut", "2025-09-01"}, {"date_fin", "2025-10-06"}});
    semer("anneescolaire",
          {{"nom", "2024-2025"}, {"code", "A25"}, {"date_debut", "2024-09-02"}, {"date_fin", "2024-09-06"}});
    semer("anneescolaire", {{"nom", "2026-2027"}, {"code", "A27"}});
    semer("classes", {{"code", "C3"}, {"nom", "3ème A"}});
    semer("classes", {{"code", "C2"}, {"nom", "2ème A"}});
    semer("fraisAutres", {{"code", "LAB"}, {"nom", "Laboratoire"}, {"montant", 50.0}, {"devise", "USD"}});
    semer("jours_feries", {{"nom", "Fête"}, {"date_ferie", "2025-09-10"}});
    semer("vacances_ecole", {{"nom", "Congé"},
                             {"annee_scolaire", "2025-2026"},
                             {"date_debut", "2025-09-22"},
                             {"date_fin", "2025-09-26"}});
    _eleve = {{"code", "EL1"},      {"nom", "Kabongo"}, {"postnom", ""},
              {"prenom", "Esther"}, {"classe", "C3"},   {"tot_frais", 300.0}};
    semer("inscriptions_ecole", {{"iu", "I27"},
                                 {"matricule", "EL1"},
                                 {"annee_scolaire", "2026-2027"},
                                 {"classe", "C3"},
                                 {"statut", "inscrit"},
                                 {"type_inscription", "nouveau"},
                                 {"frais_total", 300.0}});
    semer("inscriptions_ecole",
          {{"iu", "I26"},
           {"matricule", "EL1"},
           {"annee_scolaire", "2025-2026"},
           {"classe", "C2"},
           {"statut", "promu"},
           {"frais_detail",
            InscriptionEcoleService::encoderBareme(
                {{{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 250.0}, {"devise", "USD"}},
                 {{"code", "UNI"}, {"libelle", "Uniforme"}, {"montant", 20.0}, {"devise", "USD"}}})}});
    const auto payer = [this](const char* annee, const char* code, const char* produit, double pv,
                              const char* devise, const char* status = "0") {
      semer("ventes", {{"barcode", "EL1"},
                       {"id_categorie", code},
                       {"id_produit", code},
                       {"produit", produit},
                       {"operation", annee},
                       {"pv", pv},
                       {"devise", devise},
                       {"status", status},
                       {"nature", "PAIEMENT FRAIS"},
                       {"date_operation", "2026-01-10"}});
    };
    payer("2025-2026", "FRSC", "Frais scolaire", 100, "USD");
    payer("2025-2026", "FRSC", "", 50, "");
    payer("2025-2026", "BUS", "Bus", 15, "FC");  // paid but not in that year's scale
    payer("2025-2026", "BUS", "Bus", 999, "FC", "1");
    payer("2024-2025", "FRSC", "Frais scolaire", 30, "FC");  // no enrolment that year
    payer("", "FRSC", "Sans année", 70, "USD");
    payer("2026-2027", "LAB", "Laboratoire", 50, "USD");
  }
  void presence(const char* annee, const char* date, const char* arrivee, const char* classe = "C2") {
    semerLocal("presences_ecole", {{"matricule", "EL1"},
                                   {"annee_scolaire", annee},
                                   {"classe", classe},
                                   {"date_presence", date},
                                   {"heure_arrivee", arrivee}});
  }
  static const _LigneFrais* ligne(const QList<_LigneFrais>& l, const QString& code,
                                  const QString& devise = "*") {
    for (const _LigneFrais& f : l)
      if (f.code == code && (devise == "*" || f.devise == devise)) return &f;
    return nullptr;
  }
  Row _eleve;
};

TEST_F(ParcoursEleve, AnneesLignesEtTotal) {
  for (const bool enLigneOui : {false, true}) {
    SCOPED_TRACE(enLigneOui ? "en ligne" : "local");
    enLigne(enLigneOui);
    Parcours p(_eleve);
    attendre(p._charger());
    EXPECT_EQ(p.nomComplet(), "Kabongo Esther");
    const auto& a = p.annees();
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a.at(0).annee, "2026-2027");
    EXPECT_EQ(a.at(1).annee, "2025-2026");
    EXPECT_EQ(a.at(2).annee, "2024-2025");
    // The current year: its own fee and the applicable catalogue fee, the completion stored.
    EXPECT_TRUE(a.at(0).baremeEnregistre);
    EXPECT_EQ(a.at(0).typeInscription, "nouveau");
    ASSERT_NE(ligne(a.at(0).frais, "FRSC"), nullptr);
    EXPECT_EQ(ligne(a.at(0).frais, "FRSC")->aPayer, 300);
    EXPECT_EQ(ligne(a.at(0).frais, "LAB")->paye, 50);
    // The past year: its scale's lines, then the fee paid outside it, without an amount to pay.
    const auto& f = a.at(1).frais;
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f.at(0).code, "FRSC");
    EXPECT_EQ(f.at(0).paye, 150);  // two rows add up
    EXPECT_EQ(f.at(1).code, "UNI");
    EXPECT_EQ(f.at(1).paye, 0);
    EXPECT_EQ(f.at(2).code, "BUS");
    EXPECT_FALSE(f.at(2).aPayer.has_value());
    EXPECT_EQ(f.at(2).paye, 15);  // the deleted row is not counted
    EXPECT_EQ(f.at(2).devise, "FC");
    EXPECT_EQ(a.at(1).statut, "promu");
    EXPECT_EQ(a.at(1).classe, "C2");
    // The year known only from a payment.
    EXPECT_FALSE(a.at(2).baremeEnregistre);
    EXPECT_EQ(a.at(2).statut, "inscrit");
    EXPECT_EQ(_statutAffiche(a.at(2), p.anneeCourante()).texte, "Non clôturée");
    ASSERT_EQ(a.at(2).frais.size(), 1);
    EXPECT_FALSE(a.at(2).frais.first().aPayer.has_value());

    // The grand total: by code and currency, its year count, sorted by label.
    const QList<_LigneFrais> t = _totalGeneral(a);
    QStringList libelles;
    for (const _LigneFrais& l : t) libelles << l.libelle + "|" + l.devise;
    EXPECT_EQ(libelles, QStringList({"Bus|FC", "Frais scolaire|", "Frais scolaire|USD", "Frais scolaire|FC",
                                     "Laboratoire|USD", "Uniforme|USD"}))
        << libelles.join(", ").toStdString();
    EXPECT_FALSE(ligne(t, "FRSC", "FC")->aPayer.has_value());
    EXPECT_EQ(ligne(t, "FRSC", "USD")->annees, 1);
    const auto totaux = totauxParDevise(a.at(1).frais);
    ASSERT_EQ(totaux.size(), 2);
    EXPECT_EQ(totaux.at(0).devise, "USD");
    EXPECT_EQ(totaux.at(0).aPayer, 270);
    EXPECT_EQ(totaux.at(1).devise, "FC");
    EXPECT_EQ(totaux.at(1).aPayer, 0);  // a paid amount without an amount to pay lowers the balance
  }
}

// Figures from recorded days and the calendar: 20 working days (a holiday and a week of vacation
// off), 18 present days at 08:05 on a timetable starting at 08:03; "null", empty and "8h15" arrivals;
// one date twice.
TEST_F(ParcoursEleve, StatistiquesDePresence) {
  const QDate debut(2025, 9, 1);
  int present = 0;
  for (int d = 0; present < 18; ++d) {
    const QDate jour = debut.addDays(d);
    if (jour.dayOfWeek() > 5 || jour == QDate(2025, 9, 10) ||
        (jour >= QDate(2025, 9, 22) && jour <= QDate(2025, 9, 26)))
      continue;
    const QByteArray date = jour.toString("yyyy-MM-dd").toUtf8();
    presence("2025-2026", date.constData(), present == 3 ? "8h15" : "08:05");
    if (present == 4) presence("2025-2026", date.constData(), "08:05");  // the same date twice
    ++present;
  }
  presence("2025-2026", "2025-10-03", "null");
  presence("2025-2026", "2025-10-06", "");
  presence("2024-2025", "2024-09-02", "07:50", "");
  presence("2024-2025", "2024-09-03", "08:20", "");
  // The class's timetable starts its days at 08:03: 08:05 is 2 minutes late.
  QStringList jours;
  for (int j = 1; j <= 5; ++j)
    jours << QString("\"%1\":{\"actif\":true,\"debut\":\"08:03\",\"fin\":\"15:00\"}")
                 .arg(PresenceConfig::nomJour(j));
  semer("horaires_classe", {{"nom", "Secondaire"},
                            {"portee", "classes"},
                            {"classes", "C1, C2"},
                            {"grille", "{" + jours.join(",") + "}"}});
  Parcours p(_eleve);
  attendre(p._charger());
  // The day count takes any non-empty arrival, the text "null" included; the statistics do not.
  EXPECT_EQ(p.annees().at(1).joursPresence, 19);
  const auto stats = attendre(p._calculerStats());
  const _StatsPresence s = stats.value("2025-2026");
  EXPECT_EQ(s.joursOuvres, 20);
  EXPECT_EQ(s.presences, 18);
  EXPECT_EQ(s.absences, 2);
  EXPECT_EQ(s.retardMoyen, 2);
  EXPECT_EQ(s.appreciation, "Régulier et ponctuel");
  // 10 minutes early and 20 late: a mean of 10 over both samples.
  EXPECT_EQ(stats.value("2024-2025").retardMoyen, 10);
  EXPECT_EQ(stats.value("2024-2025").joursOuvres, 5);
  // The current year's class has no recorded day: no figures, whatever its bounds.
  EXPECT_EQ(stats.value("2026-2027").joursOuvres, 0);
  EXPECT_EQ(stats.value("2026-2027").appreciation, "—");

  // Online: no present-day count, the statistics still from the device.
  enLigne(true);
  Parcours q(_eleve);
  attendre(q._charger());
  EXPECT_EQ(q.annees().at(1).joursPresence, 0);
}

TEST_F(ParcoursEleve, SansInscriptionNiPaiement) {
  Parcours p({{"code", "PERSONNE"}});
  attendre(p._charger());
  EXPECT_TRUE(p.annees().isEmpty());
}

}  // namespace parcoursEleveTest
