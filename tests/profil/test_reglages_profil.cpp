#include <gtest/gtest.h>

#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "profil/profil_local_service.h"
#include "profil/reglages_profil.h"
#include "profil/section_cet_appareil.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"

namespace {

TEST(ReglagesProfil, HeureDeCoupure) {
  const struct {
    const char* texte;
    int heure;
  } cas[] = {{"0", 6}, {"13", 6}, {"huit", 6}, {"", 6}, {" 12 ", 12}, {"1", 1}, {"7", 7}};
  for (const auto& c : cas) EXPECT_EQ(heureCoupure(QString::fromUtf8(c.texte)), c.heure) << c.texte;
}

TEST(ReglagesProfil, PuceDeLaDevise) {
  const struct {
    const char* devise;
    const char* taux;
    const char* libelle;
  } cas[] = {{"usd", "2850", "USD  ·  1 USD = 2\u202F850\u00a0FC"},
             {"usd", "2850,5", "USD  ·  1 USD = 2\u202F850,50\u00a0FC"},
             {"USD", "1", "USD"},
             {"USD", "", "USD"},
             {"EURO", "2850", "EURO"},
             {"", "2850", ""},
             {"null", "2850", ""},
             {" fc ", "abc", "FC"}};
  for (const auto& c : cas)
    EXPECT_EQ(libelleDeviseDefaut(QString::fromUtf8(c.devise), QString::fromUtf8(c.taux)),
              QString::fromUtf8(c.libelle))
        << c.devise << " " << c.taux;
}

TEST(ReglagesProfil, CleDeSectionSansAccents) {
  EXPECT_EQ(cleSectionProfil(QStringLiteral("Salle de sport")),
            QStringLiteral("profil_section_salle_de_sport"));
  EXPECT_EQ(cleSectionProfil(QStringLiteral("École")), QStringLiteral("profil_section__cole"));
  EXPECT_EQ(cleSectionProfil(QStringLiteral("Entreprise et sécurité")),
            QStringLiteral("profil_section_entreprise_et_s_curit_"));
}

TEST(ReglagesProfil, SectionsSelonRoleEtSecteur) {
  auto titres = [](const QString& role, const QString& secteur, bool change = false) {
    QStringList t;
    for (const auto& d : sectionsVisibles({role, secteur, change})) t.append(d.titre);
    return t;
  };
  const QStringList admin = titres(QStringLiteral("Admin"), QStringLiteral("SUPERMARCHE"));
  const QStringList user = titres(QStringLiteral("User"), QStringLiteral("SUPERMARCHE"));
  for (const char* reserve : {"Entreprise et sécurité", "Facture et reçu", "Reçus et comptabilité"}) {
    EXPECT_TRUE(admin.contains(QString::fromUtf8(reserve))) << reserve;
    EXPECT_FALSE(user.contains(QString::fromUtf8(reserve))) << reserve;
  }
  EXPECT_EQ(admin.size(), 17);
  EXPECT_TRUE(user.contains(QStringLiteral("Journée d'exploitation")));
  // The role test is exact.
  EXPECT_FALSE(titres(QStringLiteral("admin"), {}).contains(QStringLiteral("Facture et reçu")));

  const struct {
    const char* secteur;
    const char* section;
    bool vue;
  } cas[] = {{"UNIVERSITE", "École", true},
             {"ecole", "École", true},
             {"SALLE DE SPORT", "Salle de sport", true},
             {"salle de sport", "Salle de sport", true},
             {"SALLE DE SPORTS", "Salle de sport", false},
             {"EPARGNE A LA CARTE", "Épargne à la carte", true},
             {"CHANGE ET MOBILE MONEY", "Change et mobile money", true},
             {"SUPERMARCHE", "Change et mobile money", false}};
  for (const auto& c : cas)
    EXPECT_EQ(
        titres(QStringLiteral("User"), QString::fromUtf8(c.secteur)).contains(QString::fromUtf8(c.section)),
        c.vue)
        << c.secteur;
  EXPECT_TRUE(titres(QStringLiteral("User"), {}, true).contains(QStringLiteral("Taux de change")));
  EXPECT_FALSE(user.contains(QStringLiteral("Taux de change")));
}

class LecteurReglages : public TestDonnees {};

TEST_F(LecteurReglages, DefautsEtLecturesParticulieres) {
  auto& p = PreferencesStore::instance();
  ReglagesProfil r = ReglagesProfil::lire(p);
  EXPECT_TRUE(r.oui(QStringLiteral("qte_dans_proforma")));
  EXPECT_TRUE(r.oui(QStringLiteral("geo_postes_active")));
  EXPECT_FALSE(r.oui(QStringLiteral("tot_ca")));
  EXPECT_EQ(r.texte(QStringLiteral("gym_checkin_model")), QStringLiteral("B"));
  EXPECT_EQ(r.texte(QStringLiteral("fid_recomp_devise")), QStringLiteral("FC"));
  EXPECT_EQ(r.deviseTravail, QStringLiteral("FC"));

  reglerPreferences({"qte_dans_proforma=non", "tot_ca=oui", "devise=usd", "messagerie_financiere=oui",
                     "secteur=bureau de change", "jc_heure=13"});
  r = ReglagesProfil::lire(p);
  EXPECT_FALSE(r.oui(QStringLiteral("qte_dans_proforma")));
  EXPECT_TRUE(r.oui(QStringLiteral("tot_ca")));
  EXPECT_EQ(r.deviseTravail, QStringLiteral("USD"));
  EXPECT_EQ(r.texte(QStringLiteral("fid_devise_point")), QStringLiteral("usd"));
  EXPECT_TRUE(r.oui(QStringLiteral("messagerie_financiere_active")));
  EXPECT_TRUE(r.secteurChangeOuMobileMoney);
  EXPECT_EQ(r.jcHeure, 6);
  // The newer key wins over the older one once it exists.
  p.setString(QStringLiteral("messagerie_financiere_active"), QStringLiteral("non"));
  EXPECT_FALSE(ReglagesProfil::lire(p).oui(QStringLiteral("messagerie_financiere_active")));
}

// Every rate field's one check, and the text a rate is kept and sent as.
TEST(TauxSaisi, UnSeulControlePourChaqueChamp) {
  const struct {
    const char* texte;
    double plancher;
    const char* garde;  // nullptr: refused with `refus`
    const char* refus;
  } cas[] = {{"2 850,5", 1, "2850.5", ""},
             {"2\u202f850,5", 1, "2850.5", ""},
             {" 2800 ", 1, "2800", ""},
             {"0,92", 0, "0.92", ""},
             {"0,000357", 0, "0.000357", ""},
             {"1", 1, nullptr, "Taux : un taux doit être supérieur à 1."},
             {"0,5", 1, nullptr, "Taux : un taux doit être supérieur à 1."},
             {"0", 0, nullptr, "Taux : un taux doit être supérieur à 0."},
             {"-2800", 1, nullptr, "Taux : un taux doit être supérieur à 1."},
             {"abc", 1, nullptr, "Taux : « abc » n'est pas un nombre."},
             {"2800abc", 1, nullptr, "Taux : « 2800abc » n'est pas un nombre."},
             {"inf", 1, nullptr, "Taux : « inf » n'est pas un nombre."},
             {"", 1, nullptr, "Taux : montant requis."}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const lecteurNombre::MontantSaisi t =
        tauxChange::saisie(QString::fromUtf8(c.texte), QStringLiteral("Taux"), c.plancher);
    if (c.garde) {
      ASSERT_TRUE(t);
      EXPECT_EQ(tauxChange::texteGarde(*t), QString::fromUtf8(c.garde));
    } else {
      EXPECT_FALSE(t);
      EXPECT_EQ(t.refus, QString::fromUtf8(c.refus));
    }
  }
}

TEST(FormatMaj, DateDeLaDernierePosition) {
  const struct {
    const char* stocke;
    const char* montre;
  } cas[] = {{"2024-05-01 14:03:22", "01/05/2024 à 14:03"},
             {"2024-05-01", "01/05/2024"},
             {"2024-05-01 9:05", "01/05/2024"},
             {"0000-00-00 00:00:00", "jamais"},
             {"", "jamais"},
             {" null ", "jamais"},
             {"01/05/2024 14:03", "01/05/2024 14:03"}};
  for (const auto& c : cas)
    EXPECT_EQ(SectionCetAppareil::formatMaj(QString::fromUtf8(c.stocke)), QString::fromUtf8(c.montre))
        << c.stocke;
}

}  // namespace
