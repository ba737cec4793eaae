/*
 * Keeps a firm's user accounts in step between the local `login` table and the account server's
 * users endpoint. The context read from the preferences picks the path: online, adds, edits and
 * deletes go to the server, and only an edit is then mirrored locally; otherwise the local table
 * is written first and the change is sent afterwards. Deletions made locally wait in a preferences
 * queue, which is replayed on a local delete, an import, an export or a merge of server positions.
 * Usernames tie the two sides together, since the local and server ids of one user can differ.
 */
#include "auth/utilisateurs_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QSet>

#include "auth/mot_de_passe_local.h"
#include "auth/permissions_utilisateur.h"
#include "auth/roles_utilisateur.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {
// The same table backs every local read and write here; its `email` column holds what the server
// calls `username`.
const QString kLogin = QStringLiteral("login");

QString cleUsername(const QJsonValue& v) { return serveur::texte(v).trimmed().toLower(); }

// Both password columns get the same hash: the offline sign-in and user management must agree.
void poserMotDePasse(Row& ligne, const QString& motDePasse) {
  const QString h = MotDePasseLocal::hacher(motDePasse);
  ligne.insert(QStringLiteral("password"), h);
  ligne.insert(QStringLiteral("mdp"), h);
}

// The only columns enrichWithServerCoords takes from the server, so a field left out of this list
// keeps its local value even when the server sends another one.
const QStringList& positionsServeur() {
  static const QStringList champs = {
      QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("pays"),
      QStringLiteral("ville"),    QStringLiteral("etat"),      QStringLiteral("commune"),
      QStringLiteral("quartier"), QStringLiteral("avenue"),    QStringLiteral("date_derniere_localisation")};
  return champs;
}

// The 37 keys an import copies as they come.
const QStringList& clesImport() {
  static const QStringList cles = [] {
    QStringList c;
    // Takes the first 18 entries by position, so flagsVente must keep at least 18 and a new flag
    // put among them pushes another out of the import. With the seven keys added below that makes
    // 25, which leaves 12 for flagsEpargne to reach the 37 stated above.
    for (int i = 0; i < 18; ++i) c << permissions::flagsVente().at(i).key;
    c << QStringLiteral("pourcentage_remise") << QStringLiteral("pourcentage_coiffeur")
      << QStringLiteral("points_par_montant") << QStringLiteral("nombre_point")
      << QStringLiteral("equivalent_point") << QStringLiteral("acces_caisse")
      << QStringLiteral("faire_vente");
    for (const PermEpargneDef& d : permissions::flagsEpargne()) c << d.key;
    return c;
  }();
  return cles;
}

}  // namespace

// --- ContexteUtilisateurs

ContexteUtilisateurs ContexteUtilisateurs::depuisPreferences() {
  // A snapshot: a preference changed later has no effect on a service already built with it. Only
  // the exact text "oui" selects online mode; "Oui" or an empty text gives local mode.
  ContexteUtilisateurs c;
  c.enLigne = preference::texte(QStringLiteral("internet_only")) == QStringLiteral("oui");
  c.idm = preference::texte(QStringLiteral("idm"));
  c.idsuc = preference::texte(QStringLiteral("idsuc"));
  c.role = preference::texte(QStringLiteral("role"));
  c.secteur = preference::texte(QStringLiteral("secteur"));
  return c;
}

bool ContexteUtilisateurs::estAdmin() const { return role == roles::kAdmin; }

// --- UtilisateursService

UtilisateursService::UtilisateursService(ContexteUtilisateurs contexte) : _ctx(std::move(contexte)) {}

// Makes national and international spellings comparable. "+243 812 345 678" has 12 digits and
// "0812345678" has 10; both are cut to "812345678". Nine digits or fewer are kept whole, so a
// short number stays short and callers can tell it by its length.
QString UtilisateursService::digits9(const QString& tel) {
  QString chiffres;
  for (QChar c : tel)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) chiffres.append(c);
  return chiffres.size() >= 10 ? chiffres.right(9) : chiffres;
}

// Looks in the local table first, then asks the server, and stops at the first clash found. An
// empty excludeLocalId means a creation, which also decides how the refusal message ends.
// Arguments are taken by value because the coroutine still uses them after it suspends, when the
// caller's own strings may be gone; the service itself must also outlive the task, since `_ctx` is
// read along the way.
QCoro::Task<std::optional<QString>> UtilisateursService::verifierUnicite(QString tel, QString username,
                                                                         QString excludeLocalId,
                                                                         QString excludeUsername) {
  const bool creation = excludeLocalId.isEmpty();
  const QString fin = creation ? QString::fromUtf8("Aucun utilisateur n'a été créé.")
                               : QString::fromUtf8("Aucune modification n'a été enregistrée.");
  const QString msgUsername =
      QStringLiteral("Cette adresse email est déjà utilisée par un autre compte. ") + fin;
  const QString msgTel =
      QStringLiteral("Ce numéro de téléphone est déjà utilisé par un autre compte. ") + fin;
  const QString nom = username.trimmed();
  DatabaseService& db = DatabaseService::instance();
  try {
    if (!nom.isEmpty()) {
      // There is no `idm` condition, here or in the telephone query: an account of another firm in
      // the same local table also makes the username or the number taken.
      const Rows r = creation
                         ? db.rawQuery(QStringLiteral("SELECT id FROM login WHERE email = ?"), {nom})
                         : db.rawQuery(QStringLiteral("SELECT id FROM login WHERE email = ? AND id != ?"),
                                       {nom, excludeLocalId});
      if (!r.isEmpty()) co_return msgUsername;
    }
    const QString cle = digits9(tel);
    // Only a full nine-digit key is compared. An empty or short number would otherwise match other
    // incomplete entries and refuse the save for no good reason.
    if (cle.size() == 9) {
      QString sql =
          QStringLiteral("SELECT tel_agent FROM login WHERE tel_agent IS NOT NULL AND tel_agent != ''");
      QVariantList args;
      if (!creation) {
        sql += QStringLiteral(" AND id != ?");
        args << excludeLocalId;
      }
      // The stored numbers keep the spelling they were typed in, so SQL equality would miss
      // matches; each one is reduced with digits9 and compared here.
      for (const Row& ligne : db.rawQuery(sql, args))
        if (digits9(ligne.value(QStringLiteral("tel_agent")).toString()) == cle) co_return msgTel;
    }
  } catch (const std::exception& e) {
    // A failed local read does not refuse the save: the server is still asked below.
    qWarning().noquote() << QStringLiteral("Vérification locale d'unicité ignorée : ") + texteErreur(e);
  }

  // The user being edited is named to the server by username, not by the local row id that the
  // queries above exclude.
  const ChampsFormulaire champs1 = {{QStringLiteral("action"), QStringLiteral("check_unique")},
                                    {QStringLiteral("idm"), _ctx.idm},
                                    {QStringLiteral("username"), nom},
                                    {QStringLiteral("tel_agent"), tel},
                                    {QStringLiteral("exclude_username"), excludeUsername}};
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs1, 10000);
  // An unreadable reply or a negative status falls through to "no refusal", so that users can
  // still be saved while the server cannot be reached.
  if (r.lireJson() && serveur::status(r.json)) {
    // Only a JSON boolean true counts as taken; a 1 or the text "true" does not equal
    // QJsonValue(true).
    if (r.json.value(QStringLiteral("username_taken")) == QJsonValue(true)) co_return msgUsername;
    if (r.json.value(QStringLiteral("tel_taken")) == QJsonValue(true)) co_return msgTel;
  }
  co_return std::nullopt;
}

Rows UtilisateursService::fetchOffline() {
  // `email` is repeated under the name `username` so that local rows carry the key server rows
  // use, and enrichWithServerCoords can match both.
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT l.*, l.email AS username FROM login l WHERE l.idm = ? ORDER BY l.nom ASC"),
      {_ctx.idm});
}

QCoro::Task<Rows> UtilisateursService::fetchOnline() {
  const ChampsFormulaire champs2 = {{QStringLiteral("action"), QStringLiteral("list")},
                                    {QStringLiteral("idm"), _ctx.idm}};
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs2, 15000);
  // Unlike the save methods, this one reports failure by throwing, so the caller has to catch
  // around the await. A valid reply without a `data` array is not a failure and gives an empty
  // list.
  if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
  if (!serveur::status(r.json)) {
    const QString m = serveur::message(r.json);
    throw ErreurMeruva(m.isEmpty() ? QString::fromUtf8("Erreur serveur") : m);
  }
  Rows lignes;
  for (const QJsonValue& v : r.json.value(QStringLiteral("data")).toArray())
    lignes.append(v.toObject().toVariantMap());
  co_return lignes;
}

QCoro::Task<Rows> UtilisateursService::enrichWithServerCoords(Rows lignes) {
  const ChampsFormulaire champs3 = {{QStringLiteral("action"), QStringLiteral("list")},
                                    {QStringLiteral("idm"), _ctx.idm}};
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs3, 12000);
  // Without a usable list the local rows go back as they came, and the pending deletions are not
  // tried either, since the same server has just failed to answer.
  if (!r.lireJson() || !serveur::status(r.json) || !r.json.value(QStringLiteral("data")).isArray())
    co_return lignes;
  const QJsonArray data = r.json.value(QStringLiteral("data")).toArray();
  // Indexed once so that each local row needs a single lookup. If two server entries share a key,
  // the later one replaces the earlier.
  QHash<QString, QJsonObject> parUsername;
  for (const QJsonValue& v : data) {
    const QString cle = cleUsername(v.toObject().value(QStringLiteral("username")));
    if (!cle.isEmpty()) parUsername.insert(cle, v.toObject());
  }
  for (Row& ligne : lignes) {
    QString cle = ligne.value(QStringLiteral("username")).toString();
    // Rows from fetchOffline have `username`; rows read straight from the table have only `email`,
    // which holds the same value.
    if (cle.isEmpty()) cle = ligne.value(QStringLiteral("email")).toString();
    cle = cle.trimmed().toLower();
    const auto it = parUsername.constFind(cle);
    if (it == parUsername.constEnd()) continue;
    for (const QString& champ : positionsServeur()) {
      const QJsonValue v = it->value(champ);
      // A position the server does not know must not erase one held locally, so missing and null
      // values are passed over.
      if (!v.isUndefined() && !v.isNull()) ligne.insert(champ, v.toVariant());
    }
  }
  // The server answered: a good moment to send the deletions made while it could not be reached.
  co_await rejouerSuppressions(data);
  co_return lignes;
}

namespace {
// The fields of one user as the users endpoint takes them ("update" also names the row).
ChampsFormulaire champsFicheUtilisateur(const QString& action, const SaisieUtilisateur& s,
                                        const ContexteUtilisateurs& ctx) {
  // Shared by addUser and updateUser so that both send the same fields. An empty branch falls back
  // to that of the signed-in context, the same rule the local writes follow.
  ChampsFormulaire champs{{QStringLiteral("action"), action}, {QStringLiteral("idm"), ctx.idm}};
  if (action == QLatin1String("update")) champs.append({QStringLiteral("id"), s.id});
  champs.append({{QStringLiteral("nom"), s.nom},
                 {QStringLiteral("username"), s.username},
                 {QStringLiteral("password"), s.password},
                 {QStringLiteral("role"), s.role},
                 {QStringLiteral("id_suc"), s.idSuc.isEmpty() ? ctx.idsuc : s.idSuc},
                 {QStringLiteral("civilite"), s.civilite},
                 {QStringLiteral("tel_agent"), s.tel},
                 {QStringLiteral("sms_sendername"), s.smsSenderName}});
  return champs;
}
}  // namespace

// Online, the server alone decides and no local row is written. In local mode the order is
// uniqueness check, insert, then push. Standard exceptions from any step become a failure result,
// so the screen gets a message rather than a throw.
QCoro::Task<IssueUtilisateurs> UtilisateursService::addUser(SaisieUtilisateur s) {
  try {
    if (_ctx.enLigne) {
      const ChampsFormulaire champs4 = champsFicheUtilisateur(QStringLiteral("add"), s, _ctx);
      ReponseServeur r =
          co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs4, 15000);
      if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
      if (serveur::status(r.json))
        co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur ajouté avec succès"));
      const QString m = serveur::message(r.json);
      co_return IssueUtilisateurs::echec(m.isEmpty() ? QString::fromUtf8("Erreur") : m);
    }
    if (const auto refus = co_await verifierUnicite(s.tel, s.username))
      co_return IssueUtilisateurs::echec(*refus);
    Row ligne{{QStringLiteral("nom"), s.nom},
              {QStringLiteral("email"), s.username},
              {QStringLiteral("role"), s.role},
              {QStringLiteral("idm"), _ctx.idm},
              {QStringLiteral("idsuc"), s.idSuc.isEmpty() ? _ctx.idsuc : s.idSuc},
              {QStringLiteral("civilite"), s.civilite},
              {QStringLiteral("tel_agent"), s.tel},
              {QStringLiteral("sms_sendername"), s.smsSenderName}};
    poserMotDePasse(ligne, s.password);
    DatabaseService::instance().insert(kLogin, ligne, Conflit::Ignore);
    // Has to follow the insert, because the push reads the row back from the table. The typed
    // password goes along separately since the row holds only its hash.
    co_await pushUserToServer(s.username, s.password);
    co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur ajouté avec succès"));
  } catch (const std::exception& e) {
    co_return IssueUtilisateurs::echec(QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

// The permissions written are those active for the context's sector, and a flag missing from the
// form's map counts as false. Online, the server is updated first and the local copy follows only
// once it has accepted; in local mode the table is updated and then pushed.
QCoro::Task<IssueUtilisateurs> UtilisateursService::updateUser(SaisieUtilisateur s) {
  const QList<PermDef> defs = permissions::permDefsActives(_ctx.secteur);
  try {
    if (_ctx.enLigne) {
      ChampsFormulaire champs = champsFicheUtilisateur(QStringLiteral("update"), s, _ctx);
      for (const PermDef& d : defs) champs.append({d.key, permissions::ecrire(s.flags.value(d.key))});
      ReponseServeur r =
          co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs, 15000);
      if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
      if (!serveur::status(r.json)) {
        const QString m = serveur::message(r.json);
        co_return IssueUtilisateurs::echec(m.isEmpty() ? QString::fromUtf8("Erreur") : m);
      }
      // Its own errors are only logged, so a failed local copy does not turn a change the server
      // has accepted into an error message.
      upsertLocalUser(s);
      co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur modifié avec succès"));
    }

    DatabaseService& db = DatabaseService::instance();
    // The username as stored is needed twice: to exclude this user from the server's uniqueness
    // check, and to find the row again for the push.
    const Rows stocke = db.rawQuery(QStringLiteral("SELECT email FROM login WHERE id = ?"), {s.id});
    const QString usernameStocke =
        stocke.isEmpty() ? QString() : stocke.first().value(QStringLiteral("email")).toString();
    if (const auto refus = co_await verifierUnicite(s.tel, s.username, s.id, usernameStocke))
      co_return IssueUtilisateurs::echec(*refus);

    QStringList colonnes = {QStringLiteral("nom"),       QStringLiteral("role"),
                            QStringLiteral("idsuc"),     QStringLiteral("civilite"),
                            QStringLiteral("tel_agent"), QStringLiteral("sms_sendername")};
    QVariantList valeurs = {s.nom,      s.role, s.idSuc.isEmpty() ? _ctx.idsuc : s.idSuc,
                            s.civilite, s.tel,  s.smsSenderName};
    // Both password columns are left out of the UPDATE when the field is empty, which keeps the
    // current hashes.
    if (!s.password.isEmpty()) {
      const QString h = MotDePasseLocal::hacher(s.password);
      colonnes << QStringLiteral("password") << QStringLiteral("mdp");
      valeurs << h << h;
    }
    for (const PermDef& d : defs) {
      // Column names cannot be bound as `?` parameters, so each key goes through
      // verifierIdentifiant before it joins the SQL text. Name and value are appended together to
      // keep the two lists aligned.
      colonnes << verifierIdentifiant(d.key);
      valeurs << permissions::ecrire(s.flags.value(d.key));
    }
    // These two must come last, as they fill the WHERE part. With the columns `nom` and `role`,
    // the join below gives "SET nom = ?, role = ? WHERE id = ? AND idm = ?" and the values are
    // nom, role, id, idm.
    valeurs << s.id << _ctx.idm;
    db.execute(QStringLiteral("UPDATE login SET ") + colonnes.join(QStringLiteral(" = ?, ")) +
                   QStringLiteral(" = ? WHERE id = ? AND idm = ?"),
               valeurs);
    // The UPDATE does not touch `email`, so the row is still found under its stored username,
    // whatever the form holds. The form's name serves only when no stored one was read.
    co_await pushUserToServer(usernameStocke.isEmpty() ? s.username : usernameStocke, s.password);
    co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur modifié avec succès"));
  } catch (const std::exception& e) {
    co_return IssueUtilisateurs::echec(QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

// Finds the row by username and firm rather than by `s.id`, which in online mode is the server's
// id and may belong to someone else locally. It writes every flagsVente permission, not just those
// of the sector; a flag absent from the form is stored as false.
void UtilisateursService::upsertLocalUser(SaisieUtilisateur s) {
  try {
    Row ligne{{QStringLiteral("nom"), s.nom},
              {QStringLiteral("email"), s.username},
              {QStringLiteral("role"), s.role},
              {QStringLiteral("idsuc"), s.idSuc.isEmpty() ? _ctx.idsuc : s.idSuc},
              {QStringLiteral("civilite"), s.civilite},
              {QStringLiteral("tel_agent"), s.tel},
              {QStringLiteral("sms_sendername"), s.smsSenderName},
              {QStringLiteral("idm"), _ctx.idm}};
    if (!s.password.isEmpty()) poserMotDePasse(ligne, s.password);
    for (const PermDef& d : permissions::flagsVente())
      ligne.insert(d.key, permissions::ecrire(s.flags.value(d.key)));
    DatabaseService& db = DatabaseService::instance();
    const Rows existe = db.rawQuery(QStringLiteral("SELECT id FROM login WHERE email = ? AND idm = ?"),
                                    {s.username, _ctx.idm});
    if (existe.isEmpty()) {
      db.insert(kLogin, ligne);
      return;
    }
    QStringList colonnes;
    QVariantList valeurs;
    for (auto it = ligne.constBegin(); it != ligne.constEnd(); ++it) {
      // These two identify the row in the WHERE clause and are already equal to the stored values,
      // so they are left out of the SET list.
      if (it.key() == QStringLiteral("email") || it.key() == QStringLiteral("idm")) continue;
      colonnes << verifierIdentifiant(it.key());
      valeurs << it.value();
    }
    valeurs << s.username << _ctx.idm;
    db.execute(QStringLiteral("UPDATE login SET ") + colonnes.join(QStringLiteral(" = ?, ")) +
                   QStringLiteral(" = ? WHERE email = ? AND idm = ?"),
               valeurs);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("_upsertLocalUser erreur: ") + texteErreur(e);
  }
}

// Online, the server deletes by id and the local table is left alone. In local mode the row goes
// first, then the deletion is queued and sent at once if possible; what cannot be sent stays in
// the queue.
QCoro::Task<IssueUtilisateurs> UtilisateursService::deleteUser(Row utilisateur) {
  const QString id = utilisateur.value(QStringLiteral("id")).toString();
  try {
    if (_ctx.enLigne) {
      const ChampsFormulaire champs5 = {{QStringLiteral("action"), QStringLiteral("delete")},
                                        {QStringLiteral("idm"), _ctx.idm},
                                        {QStringLiteral("id"), id}};
      ReponseServeur r =
          co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs5, 15000);
      if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
      if (serveur::status(r.json))
        co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur supprimé avec succès"));
      const QString m = serveur::message(r.json);
      co_return IssueUtilisateurs::echec(m.isEmpty() ? QString::fromUtf8("Erreur") : m);
    }

    DatabaseService& db = DatabaseService::instance();
    // Read before the DELETE: the queue works by username, and nothing would be left to read it
    // from afterwards.
    const Rows avant =
        db.rawQuery(QStringLiteral("SELECT email FROM login WHERE id = ? AND idm = ?"), {id, _ctx.idm});
    db.execute(QStringLiteral("DELETE FROM login WHERE id = ? AND idm = ?"), {id, _ctx.idm});
    const QString username =
        avant.isEmpty() ? QString() : avant.first().value(QStringLiteral("email")).toString().trimmed();
    // Either no row of this firm had that id or it had no username; the server's entry could not
    // be recognised, so nothing is queued.
    if (username.isEmpty())
      co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur supprimé avec succès"));

    // The server keeps the firm's users: a deletion made here has to reach it, later if need be.
    mettreEnFile(username);
    const int restantes = co_await rejouerSuppressions();
    // The count covers all waiting deletions of the firm, so the username is checked as well. If
    // two older ones remain but this one went through, the plain success message is the right one.
    if (restantes > 0 && suppressionsEnAttente().contains(username))
      co_return IssueUtilisateurs{
          true,
          QStringLiteral("Utilisateur supprimé sur cet appareil. Le serveur n'a pas pu être "
                         "joint : il sera mis à jour à la prochaine connexion."),
          false};
    co_return IssueUtilisateurs::succes(QStringLiteral("Utilisateur supprimé avec succès"));
  } catch (const std::exception& e) {
    co_return IssueUtilisateurs::echec(QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

// The stored list is shared by all firms used on this device, hence the filter on `idm`. An entry
// that is not valid JSON parses to an empty object, whose empty `idm` does not match a firm that
// has one.
QStringList UtilisateursService::suppressionsEnAttente() const {
  QStringList usernames;
  for (const QString& t : PreferencesStore::instance()
                              .getStringList(QString::fromLatin1(kCleSuppressions))
                              .value_or(QStringList())) {
    const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
    if (o.value(QStringLiteral("idm")).toString() == _ctx.idm)
      usernames << o.value(QStringLiteral("username")).toString();
  }
  return usernames;
}

void UtilisateursService::mettreEnFile(const QString& username) {
  PreferencesStore& p = PreferencesStore::instance();
  QStringList file = p.getStringList(QString::fromLatin1(kCleSuppressions)).value_or(QStringList());
  const QString entree = QString::fromUtf8(
      QJsonDocument(QJsonObject{{QStringLiteral("idm"), _ctx.idm}, {QStringLiteral("username"), username}})
          .toJson(QJsonDocument::Compact));
  // Comparing texts is enough to avoid duplicates: QJsonObject keeps its keys sorted and the
  // compact form adds no spaces, so the same firm and username always give the same text, such as
  // {"idm":"7","username":"ana"}.
  if (!file.contains(entree)) file << entree;
  p.setStringList(QString::fromLatin1(kCleSuppressions), file);
}

void UtilisateursService::retirerDeFile(const QString& username) {
  PreferencesStore& p = PreferencesStore::instance();
  QStringList file = p.getStringList(QString::fromLatin1(kCleSuppressions)).value_or(QStringList());
  // Entries of other firms stay. The username is compared exactly, so it must be passed as
  // suppressionsEnAttente gave it, without trimming or a change of case.
  file.removeIf([&](const QString& t) {
    const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
    return o.value(QStringLiteral("idm")).toString() == _ctx.idm &&
           o.value(QStringLiteral("username")).toString() == username;
  });
  if (file.isEmpty())
    p.remove(QString::fromLatin1(kCleSuppressions));
  else
    p.setStringList(QString::fromLatin1(kCleSuppressions), file);
}

// Each waiting username is looked up in the server's list to get the server id, which the delete
// request needs. An entry leaves the queue when the user is not in the list or when the server
// gives a readable answer; only an unreadable reply keeps it.
QCoro::Task<int> UtilisateursService::rejouerSuppressions(std::optional<QJsonArray> liste) {
  // A copy of the queue, so retirerDeFile can change the stored list while the loop runs. With
  // nothing waiting no request is made, which keeps the calls from import and export cheap.
  const QStringList attente = suppressionsEnAttente();
  if (attente.isEmpty()) co_return 0;
  if (!liste) {
    const ChampsFormulaire champs6 = {{QStringLiteral("action"), QStringLiteral("list")},
                                      {QStringLiteral("idm"), _ctx.idm}};
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs6, 12000);
    // Without the list no id can be found, so nothing is removed and all entries count as still
    // waiting.
    if (!r.lireJson() || !serveur::status(r.json)) co_return int(attente.size());
    liste = r.json.value(QStringLiteral("data")).toArray();
  }
  for (const QString& username : attente) {
    QString idServeur;
    for (const QJsonValue& v : *liste)
      if (cleUsername(v.toObject().value(QStringLiteral("username"))) == username.trimmed().toLower())
        idServeur = serveur::texte(v.toObject().value(QStringLiteral("id")));
    if (idServeur.isEmpty()) {  // the server does not have him (any more)
      retirerDeFile(username);
      continue;
    }
    const ChampsFormulaire champs7 = {{QStringLiteral("action"), QStringLiteral("delete")},
                                      {QStringLiteral("idm"), _ctx.idm},
                                      {QStringLiteral("id"), idServeur}};
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs7, 15000);
    if (!r.lireJson()) continue;  // still unreachable: kept for the next exchange
    // A refusal is logged and the entry is still removed below; otherwise the same refused request
    // would be sent again at each exchange.
    if (!serveur::status(r.json))
      qInfo().noquote() << QStringLiteral("Suppression de ") + username +
                               QStringLiteral(" refusée par le serveur : ") + serveur::message(r.json);
    retirerDeFile(username);
  }
  // Counted again from the store rather than tallied in the loop, so a deletion queued during one
  // of the awaits is included.
  co_return int(suppressionsEnAttente().size());
}

// Turns local rows into the JSON array a batch sends. A row with id 12, nom "Ana" and an empty
// telephone gives {"id":12,"nom":"Ana","tel_agent":null}: the id as a number, null or empty as
// JSON null, the rest as text.
QString UtilisateursService::lignesPourLot(const Rows& lignes, const QString& username,
                                           const QString& password) {
  QJsonArray users;
  for (const Row& ligne : lignes) {
    QJsonObject o;
    for (auto it = ligne.constBegin(); it != ligne.constEnd(); ++it) {
      // The local hashes stay on the device; a `password` field appears only through the typed
      // password added below.
      if (it.key() == QStringLiteral("password") || it.key() == QStringLiteral("mdp")) continue;
      const QVariant& v = it.value();
      if (it.key() == QStringLiteral("id"))
        o.insert(it.key(), v.toLongLong());
      else if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        o.insert(it.key(), QJsonValue::Null);
      else
        o.insert(it.key(), v.toString());
    }
    // The password belongs to a single user, so it is attached only to the row whose `email` is
    // exactly `username`. When none is given, as on an export or an edit that leaves it empty, the
    // field is absent from the batch.
    if (!password.isEmpty() && ligne.value(QStringLiteral("email")).toString() == username)
      o.insert(QStringLiteral("password"), password);
    users.append(o);
  }
  return QString::fromUtf8(QJsonDocument(users).toJson(QJsonDocument::Compact));
}

// Best effort: a blank username, a failed read or a missing row ends it quietly, because the local
// save it follows has already been made. The row is read afresh, so the server gets what was
// stored, not what was typed.
QCoro::Task<> UtilisateursService::pushUserToServer(QString username, QString password) {
  if (username.trimmed().isEmpty()) co_return;
  Rows lignes;
  try {
    lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM login WHERE email = ? AND idm = ?"), {username, _ctx.idm});
  } catch (const std::exception&) {
    co_return;
  }
  if (lignes.isEmpty()) co_return;
  const ChampsFormulaire champs8 = {
      {QStringLiteral("action"), QStringLiteral("sync_batch")},
      {QStringLiteral("idm"), _ctx.idm},
      {QStringLiteral("users"), lignesPourLot(lignes, username, password.trimmed())}};
  // The reply is not examined, so the caller's result does not depend on whether the server took
  // the row.
  co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs8, 12000);
}

QCoro::Task<IssueUtilisateurs> UtilisateursService::exportToServer() {
  try {
    const Rows lignes =
        DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM login WHERE idm = ?"), {_ctx.idm});
    // Checked before any request, so with no local user neither the queue nor the batch is sent.
    if (lignes.isEmpty())
      co_return IssueUtilisateurs::echec(QStringLiteral("Aucun utilisateur local à exporter"));
    // Pending deletions go out before the batch, but its result is not waited on: entries that
    // stay queued do not stop the export.
    co_await rejouerSuppressions();
    const ChampsFormulaire champs9 = {{QStringLiteral("action"), QStringLiteral("sync_batch")},
                                      {QStringLiteral("idm"), _ctx.idm},
                                      {QStringLiteral("users"), lignesPourLot(lignes)}};
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs9, 30000);
    if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
    const QString m = serveur::message(r.json);
    if (serveur::status(r.json))
      co_return IssueUtilisateurs::succes(m.isEmpty() ? QString::fromUtf8("Exporté avec succès") : m);
    co_return IssueUtilisateurs::echec(m.isEmpty() ? QString::fromUtf8("Erreur serveur") : m);
  } catch (const std::exception& e) {
    co_return IssueUtilisateurs::echec(QStringLiteral("Erreur export: ") + texteErreur(e));
  }
}

// Builds a local row from a server entry, renaming `username` to `email` and `id_suc` to `idsuc`.
// The server's id is not copied, so updating an existing row leaves its local id as it is. The
// firm comes from the context, not from the entry.
Row UtilisateursService::serverToLocal(const QJsonObject& s) const {
  auto texteOu = [&](const QString& cle, const QString& defaut) {
    // The default stands in only for a missing or null value; an empty string sent by the server
    // is kept as empty.
    const QJsonValue v = s.value(cle);
    return v.isUndefined() || v.isNull() ? defaut : serveur::texte(v);
  };
  Row ligne;
  ligne.insert(QStringLiteral("email"), texteOu(QStringLiteral("username"), {}));
  ligne.insert(QStringLiteral("nom"), texteOu(QStringLiteral("nom"), {}));
  // Without a password the stored hashes stay: an export then import must not wipe them.
  const QString motDePasse = texteOu(QStringLiteral("password"), {});
  if (!motDePasse.isEmpty()) poserMotDePasse(ligne, motDePasse);
  ligne.insert(QStringLiteral("role"), texteOu(QStringLiteral("role"), roles::kUser));
  ligne.insert(QStringLiteral("idsuc"), texteOu(QStringLiteral("id_suc"), {}));
  ligne.insert(QStringLiteral("civilite"), texteOu(QStringLiteral("civilite"), QStringLiteral("Mr.")));
  ligne.insert(QStringLiteral("tel_agent"), texteOu(QStringLiteral("tel_agent"), {}));
  ligne.insert(QStringLiteral("sms_sendername"), texteOu(QStringLiteral("sms_sendername"), {}));
  ligne.insert(QStringLiteral("idm"), _ctx.idm);
  // When the server leaves a key out, `faire_vente` becomes "oui" and each other key "non", so a
  // missing permission is not granted except that of selling.
  for (const QString& cle : clesImport())
    ligne.insert(cle, texteOu(cle, cle == QStringLiteral("faire_vente") ? QString::fromUtf8("oui")
                                                                        : QString::fromUtf8("non")));
  return ligne;
}

QCoro::Task<IssueUtilisateurs> UtilisateursService::importFromServer() {
  try {
    // Deletions still waiting go first, or the import would bring those users back.
    co_await rejouerSuppressions();
    const ChampsFormulaire champs10 = {{QStringLiteral("action"), QStringLiteral("list")},
                                       {QStringLiteral("idm"), _ctx.idm}};
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs10, 20000);
    if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
    if (!serveur::status(r.json)) {
      const QString m = serveur::message(r.json);
      co_return IssueUtilisateurs::echec(m.isEmpty() ? QString::fromUtf8("Erreur serveur") : m);
    }
    const QJsonArray data = r.json.value(QStringLiteral("data")).toArray();
    // An empty list is reported without the error colour and ends here; the local users are not
    // touched.
    if (data.isEmpty())
      co_return IssueUtilisateurs{false, QStringLiteral("Aucun utilisateur trouvé sur le serveur"), false};
    const QSet<QString> exclues(suppressionsEnAttente().cbegin(), suppressionsEnAttente().cend());

    DatabaseService& db = DatabaseService::instance();
    // Usernames already in this firm decide between insert and update, read once instead of with a
    // query for each entry.
    QSet<QString> connus;
    for (const Row& l : db.rawQuery(QStringLiteral("SELECT email FROM login WHERE idm = ?"), {_ctx.idm}))
      connus.insert(l.value(QStringLiteral("email")).toString());
    const int ecrits = db.transaction([&](Executor& e) {
      int n = 0;
      for (const QJsonValue& v : data) {
        const QString username = serveur::texte(v.toObject().value(QStringLiteral("username")));
        if (username.isEmpty() || exclues.contains(username)) continue;
        const Row ligne = serverToLocal(v.toObject());
        if (!connus.contains(username)) {
          e.insert(kLogin, ligne);
          // A username that comes twice in the answer is inserted once and then updated. With ana
          // known locally and the list ana, ben, ben, there is one update, one insert and one more
          // update.
          connus.insert(username);
        } else {
          e.update(kLogin, ligne, QStringLiteral("email = ? AND idm = ?"), {username, _ctx.idm});
        }
        // Counts rows written, not distinct users: the example above reports 3.
        ++n;
      }
      return n;
    });
    co_return IssueUtilisateurs::succes(QString::number(ecrits) +
                                        QStringLiteral(" utilisateur(s) importé(s)"));
  } catch (const std::exception& e) {
    co_return IssueUtilisateurs::echec(QStringLiteral("Erreur import: ") + texteErreur(e));
  }
}

void UtilisateursService::libererIdentifiant(Executor& db, qint64 id, const QString& email) {
  // NULL is tested on its own because `email != ?` is never true for a NULL in SQL. No row comes
  // back when the id is free or already belongs to this email, and then nothing has to move.
  const Rows autre = db.rawQuery(
      QStringLiteral("SELECT id FROM login WHERE id = ? AND (email IS NULL OR email != ?)"), {id, email});
  if (autre.isEmpty()) return;
  // If id 5 belongs to ben, a row for ana is to take it and the highest id is 12, ben moves to 13.
  // It runs on the caller's Executor and must come before the write that uses the id.
  db.rawUpdate(QStringLiteral("UPDATE login SET id = (SELECT MAX(id) + 1 FROM login) WHERE id = ?"), {id});
}

QCoro::Task<QList<QPair<QString, QString>>> UtilisateursService::loadSuccursalesList(QString idm,
                                                                                     bool depuisServeur) {
  QList<QPair<QString, QString>> liste;
  // A failed local read is logged and gives the branches read so far, often none, so callers
  // cannot tell a failure from a firm without branches. The server path below likewise returns an
  // empty list on an unusable reply.
  if (!depuisServeur) {
    try {
      for (const Row& l : DatabaseService::instance().rawQuery(
               QStringLiteral("SELECT nom_succursal, id_suc FROM succursal WHERE idm = ? "
                              "ORDER BY nom_succursal COLLATE NOCASE"),
               {idm}))
        liste.append({l.value(QStringLiteral("id_suc")).toString(),
                      l.value(QStringLiteral("nom_succursal")).toString()});
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Succursales non lues : ") + texteErreur(e);
    }
    co_return liste;
  }
  const ChampsFormulaire champs11 = {{QStringLiteral("action"), QStringLiteral("get")},
                                     {QStringLiteral("idm"), idm}};
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_liste_succursale.php"), champs11, 12000);
  if (!r.lireJson() || !serveur::status(r.json)) co_return liste;
  for (const QJsonValue& v : r.json.value(QStringLiteral("data")).toArray()) {
    const QJsonObject o = v.toObject();
    QString id = serveur::texte(o.value(QStringLiteral("id_suc")));
    // The server's entries may use either of two key names for the id and for the name.
    // {"id":"3","succursal":"Nord"} gives ("3", "Nord"); an entry with neither name key is shown
    // as "Sans nom". The second key is tried only when the first is missing or null, not when it
    // is empty.
    if (o.value(QStringLiteral("id_suc")).isUndefined() || o.value(QStringLiteral("id_suc")).isNull())
      id = serveur::texte(o.value(QStringLiteral("id")));
    QJsonValue nom = o.value(QStringLiteral("nom_succursal"));
    if (nom.isUndefined() || nom.isNull()) nom = o.value(QStringLiteral("succursal"));
    liste.append(
        {id, nom.isUndefined() || nom.isNull() ? QString::fromUtf8("Sans nom") : serveur::texte(nom)});
  }
  co_return liste;
}
