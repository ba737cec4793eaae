// One device of the firm 100 % internet, the other normal: a driver or a passenger written on either is on
// the other after one reception, also when an older device posts it online without a key of its own.
#include <gtest/gtest.h>

#include <functional>

#include "core/horloge.h"
#include "core/serveur_client.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "secteurs/transport/passagers_donnees.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesTransportTest {

// Plays one two-device scenario on each register of kSortes, whose entries supply the three
// functions the test calls: write, post without a key, and list. Names written online must reach
// the normal device by one reception, and the name that device adds must come back online after
// its synchronisation. The lists are compared through noms, which also checks that each row has a
// key.
struct Sorte {
  const char* nom;
  // Written through the register's service in that mode.
  std::function<void(bool enLigne, const QString& nom)> ecrire;
  // Posted online as an older device does: no "iu".
  std::function<void(const QString& nom)> ecrireSansCle;
  std::function<Rows(bool enLigne)> charger;
};
// GoogleTest finds this by argument lookup and prints the register's name for the parameter
// instead of the raw bytes of the struct.
void PrintTo(const Sorte& s, std::ostream* os) { *os << s.nom; }

void poster(const char* chemin, const ChampsFormulaire& champs) {
  const ReponseServeur r =
      attendre(ServeurClient::instance().postFormulaire(QString::fromLatin1(chemin), champs));
  // Status 200 alone is not enough: the body must also contain "success". A failure prints the
  // body and lets the test go on.
  EXPECT_TRUE(r.statutHttp == 200 && r.corps.contains("success")) << r.corps.toStdString();
}

passagersDonnees::Saisie passager(const QString& nom) { return {nom, "0990", "Goma", "Butembo", "12", "15"}; }

const Sorte kSortes[] = {
    {"Chauffeur",
     [](bool enLigne, const QString& nom) {
       attendre(chauffeursDonnees::enregistrer(enLigne, nom, std::nullopt));
     },
     [](const QString& nom) {
       poster(chauffeursDonnees::kChemin, {{QStringLiteral("action"), QStringLiteral("add_chauffeur")},
                                           {QStringLiteral("nom"), nom},
                                           {QStringLiteral("idm"), QStringLiteral("M1")},
                                           {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                           {QStringLiteral("status"), QStringLiteral("0")}});
     },
     [](bool enLigne) { return attendre(chauffeursDonnees::charger(enLigne)); }},
    {"Passager",
     [](bool enLigne, const QString& nom) {
       attendre(passagersDonnees::enregistrer(enLigne, passager(nom), std::nullopt, {}));
     },
     [](const QString& nom) {
       ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("add_passager")}};
       const Row l = passagersDonnees::ligne(passager(nom), QString());
       // The form is filled from the row the service itself builds, minus "iu", so the two ways of
       // writing a passenger differ by the key and not by a hand-copied list of fields.
       for (auto it = l.cbegin(); it != l.cend(); ++it)
         if (it.key() != QLatin1String("iu")) champs.append({it.key(), it.value().toString()});
       poster(passagersDonnees::kChemin, champs);
     },
     [](bool enLigne) {
       const QDate jour = horloge::maintenant().date();
       return attendre(passagersDonnees::charger(enLigne, jour, jour));
     }},
};

class PostesMixtesTransport : public DeuxPostesCles, public testing::WithParamInterface<Sorte> {
 protected:
  // Hides the base poste, so that each change of device in the test also sets the sector.
  void poste(bool a, bool enLigne) {
    DeuxPostesCles::poste(a, enLigne);
    secteur(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  }
  // The names the register lists, sorted, and whether every row has a key of its own.
  static QStringList noms(const Rows& lignes) {
    QStringList l;
    for (const Row& r : lignes) {
      l << r.value(QStringLiteral("nom")).toString();
      EXPECT_FALSE(r.value(QStringLiteral("iu")).toString().isEmpty()) << l.last().toStdString();
    }
    // Sorted so that the comparison does not depend on the order in which either mode lists its
    // rows.
    l.sort();
    return l;
  }
};

TEST_P(PostesMixtesTransport, CeQuUnPosteEcritArriveALAutreDansLesDeuxModes) {
  const Sorte& s = GetParam();
  poste(true, true);
  s.ecrire(true, QStringLiteral("Amani"));
  s.ecrireSansCle(QStringLiteral("Bora"));
  // A second post without a key shows that two such rows stay apart: if they were taken for one,
  // the list would hold two names instead of three.
  s.ecrireSansCle(QStringLiteral("Chiku"));
  EXPECT_EQ(noms(s.charger(true)), (QStringList{"Amani", "Bora", "Chiku"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(noms(s.charger(false)), (QStringList{"Amani", "Bora", "Chiku"}));
  s.ecrire(false, QStringLiteral("Dunia"));
  // Dunia was written in normal mode; it has to be pushed before the switch, since the other
  // device lists online and makes no reception of its own.
  synchroniser();

  poste(true, true);
  EXPECT_EQ(noms(s.charger(true)), (QStringList{"Amani", "Bora", "Chiku", "Dunia"}));
}

// The names become part of the test names, so each nom must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Registres, PostesMixtesTransport, testing::ValuesIn(kSortes),
                         [](const testing::TestParamInfo<Sorte>& i) { return std::string(i.param.nom); });

}  // namespace postesMixtesTransportTest
