/*
 * Checks how stored preferences turn into savings permissions, user filters and the notice about a
 * limited view. Each case writes a role, an identity and some permission keys to the shared store,
 * loads them, then questions the static EpargnePermissions functions. The tables cover the order
 * of the rules: the admin role first, then a recognised value, then the key's own default.
 */
#include "epargne_fixture.h"

namespace {
// Starts by removing each known permission key: the store is a singleton, and a value left by the
// previous case would hide the "absent" ones. The load comes last so that it sees the whole set.
void chargerAvec(const QString& role, const QString& email, const QString& nom,
                 const QList<QPair<QString, QString>>& valeurs) {
  PreferencesStore& p = PreferencesStore::instance();
  p.setString(QStringLiteral("role"), role);
  p.setString(QStringLiteral("email"), email);
  p.setString(QStringLiteral("nom"), nom);
  for (const QString& cle : EpargnePermissions::cles()) p.remove(cle);
  for (const auto& [cle, v] : valeurs) p.setString(cle, v);
  EpargnePermissions::charger(p);
}
}  // namespace

TEST_F(EpargneTest, PermissionsLectureDesValeurs) {
  // The role is compared without regard to case, and an admin is granted even a key set to "non".
  // For others, yes and no words are read whatever their case, and " OUI " shows that outer spaces
  // are dropped. An unrecognised word falls back to the key's default.
  const struct {
    const char* role;
    const char* cle;
    const char* valeur;  // nullptr: absent
    bool accorde;
  } cas[] = {
      {"Admin", "ec_depot", "non", true},
      {"aDMIN", "ec_supprimer_membre", nullptr, true},
      {"Administrateur", "ec_supprimer_membre", nullptr, false},
      {"Caissier", "ec_depot", "oui", true},
      {"Caissier", "ec_depot", "1", true},
      {"Caissier", "ec_depot", "TRUE", true},
      {"Caissier", "ec_supprimer_membre", " OUI ", true},
      {"Caissier", "ec_supprimer_membre", "1", true},
      {"Caissier", "ec_depot", "non", false},
      {"Caissier", "ec_depot", "0", false},
      {"Caissier", "ec_depot", "False", false},
      {"Caissier", "ec_depot", "peut-être", true},              // default "oui"
      {"Caissier", "ec_supprimer_membre", "peut-être", false},  // default "non"
      {"Caissier", "ec_supprimer_membre", nullptr, false},
      {"Caissier", "ec_supprimer_operation", "", false},
      {"Caissier", "ec_inconnue", nullptr, true},
  };
  for (const auto& c : cas) {
    QList<QPair<QString, QString>> v;
    // A null value leaves the key out of the store, which is a different case from storing an
    // empty text. The value is decoded as UTF-8 because of the accent in "peut-être".
    if (c.valeur) v << qMakePair(QString::fromLatin1(c.cle), QString::fromUtf8(c.valeur));
    chargerAvec(QString::fromLatin1(c.role), QStringLiteral("a@b.cd"), {}, v);
    EXPECT_EQ(EpargnePermissions::a(QString::fromLatin1(c.cle)), c.accorde)
        << c.role << " " << c.cle << "=" << (c.valeur ? c.valeur : "<absent>");
  }
  // The getters read their own keys.
  chargerAvec(QStringLiteral("Caissier"), {}, {}, {{"ec_retrait", "non"}, {"ec_archives", "0"}});
  EXPECT_FALSE(EpargnePermissions::peutRetirer());
  EXPECT_FALSE(EpargnePermissions::peutVoirArchives());
  // Neither this key nor the next was set, so the defaults answer: deposits allowed, member
  // deletion refused.
  EXPECT_TRUE(EpargnePermissions::peutDeposer());
  EXPECT_FALSE(EpargnePermissions::peutSupprimerMembre());

  EXPECT_EQ(EpargnePermissions::defautDe(QStringLiteral("ec_supprimer_operation")), "non");
  // A key without a declared default is granted, so a new sensitive permission needs its own
  // "non".
  EXPECT_EQ(EpargnePermissions::defautDe(QStringLiteral("ec_pas_definie")), "oui");
  // Adding or removing a key means changing this number too.
  EXPECT_EQ(EpargnePermissions::cles().size(), 12);
}

TEST_F(EpargneTest, PermissionsFiltresEtMentions) {
  const QString membres = QStringLiteral("ec_voir_tous_membres"),
                ops = QStringLiteral("ec_voir_toutes_operations");
  // The email identifies the agent, and the name serves when there is no email. Each right has its
  // own filter, and the notice names the members, the operations or both, according to the filters
  // in force.
  const struct {
    const char* role;
    const char* email;
    const char* nom;
    const char* voirMembres;
    const char* voirOps;
    const char* filtreM;  // nullptr: none
    const char* filtreO;
    const char* mention;
  } cas[] = {
      {"Caissier", "a@b.cd", "Ali", "non", "non", "a@b.cd", "a@b.cd",
       "Vue limitée à vos membres et à vos opérations."},
      {"Caissier", "", "Ali", "non", "oui", "Ali", nullptr,
       "Vue limitée aux membres que vous avez enregistrés."},
      {"Caissier", "a@b.cd", "", "oui", "0", nullptr, "a@b.cd", "Vue limitée à vos propres opérations."},
      {"Caissier", "", "", "non", "non", nullptr, nullptr, nullptr},  // limited, but no identity: no filter
      {"admin", "a@b.cd", "", "non", "non", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cas) {
    chargerAvec(QString::fromLatin1(c.role), QString::fromLatin1(c.email), QString::fromLatin1(c.nom),
                {{membres, QString::fromLatin1(c.voirMembres)}, {ops, QString::fromLatin1(c.voirOps)}});
    // Gives an absent optional a visible marker, so that it compares equal to a null expectation
    // and differs from a filter holding an empty text.
    const auto texte = [](const std::optional<QString>& o) {
      return o ? o->toStdString() : std::string("<aucun>");
    };
    EXPECT_EQ(texte(EpargnePermissions::filtreMembres()), c.filtreM ? c.filtreM : "<aucun>")
        << c.email << c.nom;
    EXPECT_EQ(texte(EpargnePermissions::filtreOperations()), c.filtreO ? c.filtreO : "<aucun>")
        << c.email << c.nom;
    EXPECT_EQ(texte(EpargnePermissions::mentionPortee()), c.mention ? c.mention : "<aucun>")
        << c.email << c.nom;
  }
  chargerAvec(QStringLiteral("Caissier"), {}, {}, {{membres, "non"}});
  // Being limited and having a filter are two separate answers: without an identity the first
  // stays true while the second has no value.
  EXPECT_TRUE(EpargnePermissions::membresLimites());
  EXPECT_FALSE(EpargnePermissions::filtreMembres().has_value());
}
