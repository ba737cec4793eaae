#include "serveur_essai/endpoint_utilisateurs_base.h"

#include <sodium.h>

#include <QDate>
#include <QJsonValue>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"

namespace {
// The stand-in stays free of the application's domains: it hashes with libsodium itself.
QString hacherEssai(const QString& motDePasse) {
  if (sodium_init() < 0) throw ErreurMeruva(QStringLiteral("libsodium indisponible."));
  const QByteArray clair = motDePasse.toUtf8();
  char sortie[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(sortie, clair.constData(), static_cast<unsigned long long>(clair.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw ErreurMeruva(QStringLiteral("Hachage impossible."));
  return QString::fromLatin1(sortie);
}

bool verifierEssai(const QString& motDePasse, const QString& hache) {
  const QByteArray h = hache.toLatin1(), clair = motDePasse.toUtf8();
  if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES || sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(h.constData(), clair.constData(),
                                  static_cast<unsigned long long>(clair.size())) == 0;
}
}  // namespace

namespace utilisateurs_essai {

void creerTables(ConnexionSqlite& base) {
  base.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS entreprises (idm INTEGER PRIMARY KEY AUTOINCREMENT, entreprise TEXT NOT "
      "NULL, "
      "secteur TEXT, adresse TEXT DEFAULT '', telephone TEXT DEFAULT '', info TEXT DEFAULT '', "
      "taux TEXT DEFAULT '2800', devise TEXT DEFAULT 'USD', convertir_enfc TEXT DEFAULT 'non', "
      "mention_facture TEXT DEFAULT '', mention_proforma TEXT DEFAULT '', annee TEXT, logo TEXT DEFAULT '', "
      "exiger_mdp_suppression TEXT DEFAULT 'non', mdpadmin TEXT DEFAULT '')"));
  base.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS succursales (idsuc INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                     "INTEGER NOT NULL, "
                     "nomsuccursale TEXT)"));
  base.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS utilisateurs (id INTEGER PRIMARY KEY AUTOINCREMENT, idm INTEGER NOT NULL, "
      "idsuc INTEGER, email TEXT NOT NULL UNIQUE, mdp TEXT NOT NULL, nom TEXT, role TEXT DEFAULT 'User', "
      "civilite TEXT DEFAULT 'Mr.', caissier TEXT DEFAULT 'non', acces_caisse TEXT DEFAULT 'oui', "
      "faire_vente TEXT DEFAULT 'oui', tva TEXT DEFAULT 'oui', modifier_vente TEXT DEFAULT 'oui', "
      "modifier_date TEXT DEFAULT 'oui', supprimer_vente TEXT DEFAULT 'oui', voir_rapport_vente TEXT DEFAULT "
      "'oui', "
      "exporter TEXT DEFAULT 'oui', voir_vente_jour TEXT DEFAULT 'oui', ajouter_stock TEXT DEFAULT 'oui', "
      "ajouter_produit TEXT DEFAULT 'oui')"));
}

qint64 creerUtilisateur(ConnexionSqlite& base, const UtilisateurEssai& u) {
  const QString email = u.email.trimmed();
  if (email.isEmpty() || u.motDePasse.isEmpty())
    throw ErreurMeruva(QStringLiteral("L'e-mail et le mot de passe sont requis."));
  if (parEmail(base, email)) throw ErreurMeruva(QStringLiteral("Cet e-mail est déjà utilisé."));
  qint64 idm = u.idm.value_or(0);
  qint64 idsuc = 0;
  base.commencer();
  try {
    if (!u.idm) {
      if (u.entreprise.trimmed().isEmpty())
        throw ErreurMeruva(QStringLiteral("Le nom de l'entreprise est requis."));
      idm = base.rawInsert(
          QStringLiteral("INSERT INTO entreprises (entreprise, secteur, annee) VALUES (?, ?, ?)"),
          {u.entreprise.trimmed(), u.secteur.trimmed().toUpper(),
           QString::number(QDate::currentDate().year())});
      idsuc = base.rawInsert(QStringLiteral("INSERT INTO succursales (idm, nomsuccursale) VALUES (?, ?)"),
                             {idm, QStringLiteral("Principale")});
    } else {
      const Rows s = base.rawQuery(
          QStringLiteral("SELECT idsuc FROM succursales WHERE idm = ? ORDER BY idsuc LIMIT 1"), {idm});
      if (s.isEmpty()) throw ErreurMeruva(QStringLiteral("Entreprise inconnue."));
      idsuc = s.first().value(QStringLiteral("idsuc")).toLongLong();
    }
    const qint64 id = base.rawInsert(
        QStringLiteral(
            "INSERT INTO utilisateurs (idm, idsuc, email, mdp, nom, role) VALUES (?, ?, ?, ?, ?, ?)"),
        {idm, idsuc, email, hacherEssai(u.motDePasse), u.nom.isEmpty() ? email : u.nom, u.role});
    base.valider();
    return id;
  } catch (...) {
    base.annuler();
    throw;
  }
}

namespace {
const QString kSelectUtilisateurEssai = QStringLiteral(
    "SELECT u.*, e.entreprise, e.secteur, e.adresse, e.telephone, e.info, e.taux, e.devise, "
    "e.convertir_enfc, "
    "e.mention_facture, e.mention_proforma, e.annee, e.logo, e.exiger_mdp_suppression, e.mdpadmin, "
    "s.nomsuccursale FROM utilisateurs u JOIN entreprises e ON e.idm = u.idm "
    "LEFT JOIN succursales s ON s.idsuc = u.idsuc ");
}  // namespace

std::optional<Row> parEmail(ConnexionSqlite& base, const QString& email) {
  const Rows r = base.rawQuery(kSelectUtilisateurEssai + QStringLiteral("WHERE u.email = ?"), {email});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

std::optional<Row> verifier(ConnexionSqlite& base, const QString& email, const QString& motDePasse) {
  auto u = parEmail(base, email);
  if (!u || !verifierEssai(motDePasse, u->value(QStringLiteral("mdp")).toString())) return std::nullopt;
  return u;
}

void changerMotDePasse(ConnexionSqlite& base, qint64 id, const QString& motDePasse) {
  base.rawUpdate(QStringLiteral("UPDATE utilisateurs SET mdp = ? WHERE id = ?"),
                 {hacherEssai(motDePasse), id});
}

QJsonObject reponseConnexion(const Row& utilisateur, const QString& motDePasse) {
  QJsonObject r;
  for (auto it = utilisateur.cbegin(); it != utilisateur.cend(); ++it) {
    if (it.key() == QLatin1String("mdp")) continue;
    const QVariant& v = it.value();
    r.insert(it.key(), v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue());
  }
  r.insert(QStringLiteral("mdp"), motDePasse);
  r.insert(QStringLiteral("status"), QStringLiteral("success"));
  r.insert(QStringLiteral("message"), QStringLiteral("Connexion réussie"));
  return r;
}

}  // namespace utilisateurs_essai
