#include "serveur_essai/endpoint_utilisateurs_base.h"

#include <sodium.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include "core/boite_secrete.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"

namespace {
void sodiumEssai() {
  if (sodium_init() < 0) throw ErreurMeruva(QStringLiteral("libsodium indisponible."));
}

// The stand-in stays free of the application's domains: it hashes with libsodium itself.
QString hacherEssai(const QString& motDePasse) {
  sodiumEssai();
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

// --- The admin password, encrypted at rest with a key file readable by its owner only.

const QString kPrefixeChiffreEssai = QStringLiteral("chiffre:");

QByteArray cleEssai(ConnexionSqlite& base) {
  const QString chemin = QFileInfo(base.chemin()).dir().filePath(QStringLiteral("cle_essai"));
  return boiteSecrete::cle(chemin, true, QStringLiteral("Clé du serveur d'essai impossible à écrire."));
}

QString chiffrerEssai(ConnexionSqlite& base, const QString& texte) {
  if (texte.isEmpty()) return {};
  return kPrefixeChiffreEssai +
         QString::fromLatin1(boiteSecrete::sceller(cleEssai(base), texte.toUtf8()).toBase64());
}

QString dechiffrerEssai(ConnexionSqlite& base, const QString& stocke) {
  if (!stocke.startsWith(kPrefixeChiffreEssai)) return stocke;  // empty
  const QByteArray boite = QByteArray::fromBase64(stocke.mid(kPrefixeChiffreEssai.size()).toLatin1());
  const auto clair = boiteSecrete::ouvrir(cleEssai(base), boite);
  return clair ? QString::fromUtf8(*clair) : QString();
}

// --- Users

QSet<QString> colonnesUtilisateursEssai(ConnexionSqlite& base) {
  QSet<QString> c;
  for (const Row& r : base.rawQuery(QStringLiteral("PRAGMA table_info(utilisateurs)")))
    c.insert(r.value(QStringLiteral("name")).toString());
  return c;
}

void ajouterColonneEssai(ConnexionSqlite& base, const QSet<QString>& colonnes, const QString& nom,
                         const QString& declaration) {
  if (!colonnes.contains(nom))
    base.execute(QStringLiteral("ALTER TABLE utilisateurs ADD COLUMN ") + nom + QLatin1Char(' ') +
                 declaration);
}

// The fields kept in `donnees` join the columns, which win.
Row deplierEssai(Row ligne) {
  const QJsonObject autres =
      QJsonDocument::fromJson(ligne.take(QStringLiteral("donnees")).toString().toUtf8()).object();
  for (auto it = autres.constBegin(); it != autres.constEnd(); ++it)
    if (!ligne.contains(it.key())) ligne.insert(it.key(), it.value().toVariant());
  return ligne;
}

QString texteJsonEssai(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

const QString kSelectUtilisateurEssai = QStringLiteral(
    "SELECT u.*, e.entreprise, e.secteur, e.adresse, e.telephone, e.info, e.taux, e.devise, "
    "e.convertir_enfc, e.mention_facture, e.mention_proforma, e.annee, e.logo, e.exiger_mdp_suppression, "
    "e.mdpadmin, s.nomsuccursale FROM utilisateurs u JOIN entreprises e ON e.idm = u.idm "
    "LEFT JOIN succursales s ON s.idsuc = u.idsuc ");

// Users once kept apart by the users endpoint join the one table.
void reprendreAnciensUtilisateursEssai(ConnexionSqlite& base) {
  if (base.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = "
                                   "'utilisateurs_mobile'"))
          .isEmpty())
    return;
  for (const Row& l : base.rawQuery(QStringLiteral("SELECT * FROM utilisateurs_mobile ORDER BY id"))) {
    QJsonObject champs =
        QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
    champs.insert(QStringLiteral("username"), l.value(QStringLiteral("username")).toString());
    try {
      utilisateurs_essai::ajouterFiche(base, l.value(QStringLiteral("idm")).toString(), champs);
    } catch (const ErreurMeruva&) {
      // Already a user under that name: the one table keeps him.
    }
  }
  base.execute(QStringLiteral("DROP TABLE utilisateurs_mobile"));
}
}  // namespace

namespace utilisateurs_essai {

void creerTables(ConnexionSqlite& base) {
  base.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS entreprises (idm INTEGER PRIMARY KEY AUTOINCREMENT, entreprise TEXT NOT "
      "NULL, secteur TEXT, adresse TEXT DEFAULT '', telephone TEXT DEFAULT '', info TEXT DEFAULT '', "
      "taux TEXT DEFAULT '2800', devise TEXT DEFAULT 'USD', convertir_enfc TEXT DEFAULT 'non', "
      "mention_facture TEXT DEFAULT '', mention_proforma TEXT DEFAULT '', annee TEXT, logo TEXT DEFAULT '', "
      "exiger_mdp_suppression TEXT DEFAULT 'non', mdpadmin TEXT DEFAULT '')"));
  base.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS succursales (idsuc INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                     "INTEGER NOT NULL, nomsuccursale TEXT)"));
  base.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS utilisateurs (id INTEGER PRIMARY KEY AUTOINCREMENT, idm INTEGER NOT NULL, "
      "idsuc INTEGER, email TEXT NOT NULL UNIQUE, mdp TEXT NOT NULL, nom TEXT, role TEXT DEFAULT 'User', "
      "civilite TEXT DEFAULT 'Mr.', caissier TEXT DEFAULT 'non', acces_caisse TEXT DEFAULT 'oui', "
      "faire_vente TEXT DEFAULT 'oui', tva TEXT DEFAULT 'oui', modifier_vente TEXT DEFAULT 'oui', "
      "modifier_date TEXT DEFAULT 'oui', supprimer_vente TEXT DEFAULT 'oui', voir_rapport_vente TEXT DEFAULT "
      "'oui', exporter TEXT DEFAULT 'oui', voir_vente_jour TEXT DEFAULT 'oui', ajouter_stock TEXT DEFAULT "
      "'oui', ajouter_produit TEXT DEFAULT 'oui', tel_agent TEXT DEFAULT '', sms_sendername TEXT DEFAULT '', "
      "donnees TEXT DEFAULT '{}')"));
  // Files written before these columns existed.
  const QSet<QString> colonnes = colonnesUtilisateursEssai(base);
  ajouterColonneEssai(base, colonnes, QStringLiteral("tel_agent"), QStringLiteral("TEXT DEFAULT ''"));
  ajouterColonneEssai(base, colonnes, QStringLiteral("sms_sendername"), QStringLiteral("TEXT DEFAULT ''"));
  ajouterColonneEssai(base, colonnes, QStringLiteral("donnees"), QStringLiteral("TEXT DEFAULT '{}'"));
  for (const Row& e : base.rawQuery(QStringLiteral(
           "SELECT idm, mdpadmin FROM entreprises WHERE mdpadmin != '' AND mdpadmin NOT LIKE 'chiffre:%'")))
    base.rawUpdate(QStringLiteral("UPDATE entreprises SET mdpadmin = ? WHERE idm = ?"),
                   {chiffrerEssai(base, e.value(QStringLiteral("mdpadmin")).toString()),
                    e.value(QStringLiteral("idm"))});
  reprendreAnciensUtilisateursEssai(base);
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

std::optional<Row> parEmail(ConnexionSqlite& base, const QString& email) {
  const Rows r = base.rawQuery(kSelectUtilisateurEssai + QStringLiteral("WHERE u.email = ?"), {email});
  if (r.isEmpty()) return std::nullopt;
  Row u = deplierEssai(r.first());
  u.insert(QStringLiteral("mdpadmin"), dechiffrerEssai(base, u.value(QStringLiteral("mdpadmin")).toString()));
  return u;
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
    if (it.key() == QLatin1String("mdp") || it.key() == QLatin1String("password")) continue;
    const QVariant& v = it.value();
    r.insert(it.key(), v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue());
  }
  r.insert(QStringLiteral("mdp"), motDePasse);
  r.insert(QStringLiteral("status"), QStringLiteral("success"));
  r.insert(QStringLiteral("message"), QStringLiteral("Connexion réussie"));
  return r;
}

QJsonObject fiche(const Row& utilisateur) {
  QJsonObject o;
  for (auto it = utilisateur.cbegin(); it != utilisateur.cend(); ++it) {
    const QString& cle = it.key();
    if (cle == QLatin1String("mdp") || cle == QLatin1String("password") || cle == QLatin1String("donnees"))
      continue;
    const QString nom = cle == QLatin1String("email")           ? QStringLiteral("username")
                        : cle == QLatin1String("idsuc")         ? QStringLiteral("id_suc")
                        : cle == QLatin1String("nomsuccursale") ? QStringLiteral("nom_succursale")
                                                                : cle;
    const QVariant& v = it.value();
    if (nom != cle && (!v.isValid() || v.isNull()) && o.contains(nom)) continue;  // kept in `donnees`
    if (cle == QLatin1String("id"))
      o.insert(nom, v.toLongLong());
    else
      o.insert(nom, v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue());
  }
  return o;
}

void ecrireFiche(ConnexionSqlite& base, qint64 id, const QJsonObject& champs) {
  static const QSet<QString> horsChamps = {QStringLiteral("id"), QStringLiteral("idm"), QStringLiteral("mdp"),
                                           QStringLiteral("donnees"), QStringLiteral("action")};
  const QSet<QString> colonnes = colonnesUtilisateursEssai(base);
  const Rows avant = base.rawQuery(QStringLiteral("SELECT donnees FROM utilisateurs WHERE id = ?"), {id});
  if (avant.isEmpty()) throw ErreurMeruva(QStringLiteral("Utilisateur introuvable"));
  QJsonObject donnees =
      QJsonDocument::fromJson(avant.first().value(QStringLiteral("donnees")).toString().toUtf8()).object();
  QStringList affectations;
  QVariantList valeurs;
  for (auto it = champs.constBegin(); it != champs.constEnd(); ++it) {
    const QString& cle = it.key();
    if (horsChamps.contains(cle)) continue;
    if (cle == QLatin1String("password")) {
      const QString clair = texteJsonEssai(it.value());
      if (clair.isEmpty()) continue;  // unchanged
      affectations << QStringLiteral("mdp = ?");
      valeurs << hacherEssai(clair);
      continue;
    }
    // No branch named keeps the one he is in.
    if ((cle == QLatin1String("id_suc") || cle == QLatin1String("idsuc")) &&
        texteJsonEssai(it.value()).isEmpty())
      continue;
    const QString colonne = cle == QLatin1String("username") ? QStringLiteral("email")
                            : cle == QLatin1String("id_suc") ? QStringLiteral("idsuc")
                                                             : cle;
    if (colonnes.contains(colonne)) {
      // Only names the table itself reported reach the statement.
      affectations << colonne + QStringLiteral(" = ?");
      valeurs << (it.value().isNull() ? QVariant() : QVariant(texteJsonEssai(it.value())));
    } else {
      donnees.insert(cle, it.value());
    }
  }
  affectations << QStringLiteral("donnees = ?");
  valeurs << QString::fromUtf8(QJsonDocument(donnees).toJson(QJsonDocument::Compact)) << id;
  base.rawUpdate(QStringLiteral("UPDATE utilisateurs SET ") + affectations.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE id = ?"),
                 valeurs);
}

qint64 ajouterFiche(ConnexionSqlite& base, const QString& idm, const QJsonObject& champs) {
  QString username = texteJsonEssai(champs.value(QStringLiteral("username")));
  if (username.isEmpty()) username = texteJsonEssai(champs.value(QStringLiteral("email")));
  if (!base.rawQuery(QStringLiteral("SELECT id FROM utilisateurs WHERE lower(email) = lower(?)"), {username})
           .isEmpty())
    throw ErreurMeruva(QStringLiteral("Ce nom d'utilisateur est déjà utilisé par un autre compte."));
  QVariant idsuc;
  const Rows s = base.rawQuery(
      QStringLiteral("SELECT idsuc FROM succursales WHERE idm = ? ORDER BY idsuc LIMIT 1"), {idm});
  if (!s.isEmpty()) idsuc = s.first().value(QStringLiteral("idsuc"));
  base.commencer();
  try {
    const qint64 id = base.rawInsert(
        QStringLiteral("INSERT INTO utilisateurs (idm, idsuc, email, mdp, nom) VALUES (?, ?, ?, '', ?)"),
        {idm, idsuc, username, username});
    ecrireFiche(base, id, champs);
    base.valider();
    return id;
  } catch (...) {
    base.annuler();
    throw;
  }
}

QList<QJsonObject> fiches(ConnexionSqlite& base, const QString& idm) {
  QList<QJsonObject> liste;
  for (const Row& l :
       base.rawQuery(QStringLiteral("SELECT u.*, s.nomsuccursale FROM utilisateurs u LEFT JOIN "
                                    "succursales s ON s.idsuc = u.idsuc WHERE u.idm = ? "
                                    "ORDER BY u.id"),
                     {idm}))
    liste.append(fiche(deplierEssai(l)));
  return liste;
}

void ecrireGardeAdmin(ConnexionSqlite& base, const QString& idm, const QString& exiger,
                      const QString& mdpadmin) {
  base.rawUpdate(
      QStringLiteral("UPDATE entreprises SET exiger_mdp_suppression = ?, mdpadmin = ? WHERE idm = ?"),
      {exiger, chiffrerEssai(base, mdpadmin), idm});
}

}  // namespace utilisateurs_essai
