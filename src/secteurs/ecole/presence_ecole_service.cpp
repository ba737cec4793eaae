#include "secteurs/ecole/presence_ecole_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <algorithm>

#include "core/annee_scolaire.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"
#include "secteurs/ecole/presence_config.h"

const QString PresenceEcoleService::kEndpoint = QStringLiteral("/meruva/mob/api_ecole_presence_mobile.php");

namespace {
const QString kTablePresence = QStringLiteral("presences_ecole");
}  // namespace

namespace presenceEcoleService {
namespace {
QVariant ouNul(const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); }
QString jour(QDate d) { return d.toString(formatsDate::kJourStocke); }

// QJsonDocument reads only objects and arrays at the top: a bare scalar is JSON all the same.
bool scalaireJson(const QByteArray& corps) {
  QJsonParseError e{};
  const QJsonDocument d = QJsonDocument::fromJson('[' + corps + ']', &e);
  return e.error == QJsonParseError::NoError && d.array().size() == 1;
}

// GCC 12 destroys the temporaries of a conditional expression twice inside a coroutine: the
// coroutines choose between values through this plain function.
QString choix(bool condition, const QString& oui, const QString& non) { return condition ? oui : non; }

QString fait(const QJsonValue& fait) {
  return fait.isUndefined() || fait.isNull() ? QStringLiteral("complet") : serveur::texte(fait);
}

QString journalNotif(const QJsonValue& notif, const QJsonObject& reponse) {
  return serveur::texte(notif.isObject() ? notif : QJsonValue(reponse));
}

PreferencesStore& prefs() { return PreferencesStore::instance(); }

// The four time fields of a record (null when it has none).
void copierTemps(Row& cible, const Row& source) {
  for (const char* c : {"heure_arrivee", "heure_sortie", "sortie_prematuree", "motif_sortie"}) {
    const QString cle = QString::fromLatin1(c);
    const QVariant v = source.value(cle);
    cible.insert(cle, v.isValid() ? v : QVariant());
  }
}

void supprimerLocal(const QString& idm, const QString& matricule, const QString& jour) {
  const proprietaires::Portee ecole(proprietaires::Proprietaire::ecole);
  DatabaseService::instance().update(
      kTablePresence,
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("idm=? AND matricule=? AND date_presence=? AND status='0'"), {idm, matricule, jour});
}

Rows apprenantLocal(const QString& idm, const QString& code) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM apprenants WHERE idm=? AND code=? AND status='0' LIMIT 1"), {idm, code});
}

Row ligneHistorique(const Row& record) {
  Row h;
  for (const char* c : {"matricule", "nom_complet", "classe", "section", "optiona"})
    h.insert(QString::fromLatin1(c), enTexte::champ(record, c));
  copierTemps(h, record);
  h.insert(QStringLiteral("ancien"), 1);
  return h;
}

// Every call names its action and the firm and branch it is made for.
ChampsFormulaire champs(const PresenceEcoleService::Contexte& ctx, const QString& action) {
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), ctx.idm},
          {QStringLiteral("id_suc"), ctx.idSuc}};
}

// Who is marked, in which class and on which day: the server and the local table take the same fields.
ChampsFormulaire eleveDuJour(const QString& matricule, const QString& nomComplet, const QString& classe,
                             const QString& section, const QString& optiona, const QString& annee,
                             const QString& d) {
  return {{QStringLiteral("matricule"), matricule}, {QStringLiteral("nom_complet"), nomComplet},
          {QStringLiteral("classe"), classe},       {QStringLiteral("section"), section},
          {QStringLiteral("optiona"), optiona},     {QStringLiteral("annee_scolaire"), annee},
          {QStringLiteral("date_presence"), d}};
}

QString motPluriel(int n, const char* mot) {
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(mot) +
         (n >= 2 ? QStringLiteral("s") : QString());
}
}  // namespace
}  // namespace presenceEcoleService

PresenceEcoleService::PresenceEcoleService()
    : _horloge([] { return horloge::maintenant(); }),
      _poste([](QString chemin, ChampsFormulaire champs, int delaiMs) {
        return ServeurClient::instance().postFormulaire(std::move(chemin), std::move(champs), delaiMs);
      }) {}

void PresenceEcoleService::charger() {
  const PreferencesStore& p = presenceEcoleService::prefs();
  _ctx.idm = p.texte(QStringLiteral("idm"));
  _ctx.idSuc = p.texte(QStringLiteral("idsuc"));
  _ctx.nom = p.texte(QStringLiteral("nom"));
  _ctx.role = p.texte(QStringLiteral("role"));
  _ctx.online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _ctx.annee = anneeScolaire::courante();
  if (_ctx.annee.isEmpty()) _ctx.annee = p.texte(QStringLiteral("annee_scolaire"));
  if (_ctx.annee.isEmpty()) _ctx.annee = p.texte(QStringLiteral("anneescolaire"));
}

QString PresenceEcoleService::_genIu() const {
  // "Tout présent" marks a class in a tight loop, faster than the clock moves: the tail keeps the
  // identifiers of one instant apart.
  static QMutex mutex;
  static QString dernier;
  static QSet<QString> queues;
  const qint64 us = _horloge().toMSecsSinceEpoch() * 1000;
  const QString chiffres = QString::number(us).right(12).rightJustified(12, QLatin1Char('0'));
  QString queue;
  QMutexLocker verrou(&mutex);
  if (chiffres != dernier) {
    dernier = chiffres;
    queues.clear();
  }
  do {
    queue = queueIu();
  } while (queues.contains(queue));
  queues.insert(queue);
  return QStringLiteral("PRE") + chiffres + queue;
}

QCoro::Task<QJsonObject> PresenceEcoleService::_post(ChampsFormulaire champs) const {
  const ReponseServeur r = co_await _poste(kEndpoint, std::move(champs), horloge::delaiMs(_delaiMs));
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  if (r.statutHttp != 200)
    throw ErreurServeur(EchecServeur::ErreurHttp, QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError) {
    if (presenceEcoleService::scalaireJson(r.corps))
      throw ErreurServeur(EchecServeur::ReponseIllisible, QStringLiteral("Réponse invalide"));
    throw ErreurServeur(EchecServeur::ReponseIllisible,
                        QStringLiteral("Réponse illisible : ") + erreur.errorString());
  }
  if (!doc.isObject())
    throw ErreurServeur(EchecServeur::ReponseIllisible, QStringLiteral("Réponse invalide"));
  const QJsonObject o = doc.object();
  if (serveur::status(o)) co_return o;
  throw ErreurServeur(EchecServeur::ReponseIllisible, serveur::message(o));
}

QCoro::Task<QString> PresenceEcoleService::_pointer(QString classe, QString matricule, QString nomComplet,
                                                    QString optiona, QString section, QString sens,
                                                    QString source, QDate jour, QString heure,
                                                    QString motifSortie, bool prematuree) const {
  const QString d = presenceEcoleService::jour(jour);
  const QDateTime now = _horloge();
  QString t = heure.trimmed();
  if (t.isEmpty()) t = now.toString(formatsDate::kHeure);
  const QString precoce =
      presenceEcoleService::choix(prematuree, QStringLiteral("oui"), QStringLiteral("non"));
  const bool sortie = sens == QLatin1String("sortie");

  if (_ctx.online) {
    ChampsFormulaire champs = presenceEcoleService::champs(_ctx, QStringLiteral("pointer"));
    champs << presenceEcoleService::eleveDuJour(matricule, nomComplet, classe, section, optiona, _ctx.annee,
                                                d);
    champs << ChampsFormulaire{{QStringLiteral("heure"), t},
                               {QStringLiteral("sens"), sens},
                               {QStringLiteral("source"), source},
                               {QStringLiteral("user"), _ctx.nom},
                               {QStringLiteral("motif_sortie"), motifSortie},
                               {QStringLiteral("sortie_prematuree"), precoce}};
    const QJsonObject o = co_await _post(std::move(champs));
    co_return presenceEcoleService::fait(o.value(QStringLiteral("fait")));
  }

  co_await DatabaseService::instance().database();
  const QString iu = _genIu();
  if (!lignesDuJour(matricule, d).isEmpty())
    co_return marquerLocal(classe, matricule, nomComplet, optiona, section, sortie, source, d, t, motifSortie,
                           precoce, now, iu);
  // The pupil's first mark of the day makes the day's row, which the firm keeps one of: taken from the
  // server before it is written.
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kPresenceEcole));
  const uneFois::Demande demande{
      uneFois::kPresenceEcole,
      uneFois::choses(e, {{QStringLiteral("matricule"), matricule}, {QStringLiteral("date_presence"), d}}),
      iu,
      iu,
      0,
      {},
      nomComplet};
  const uneFois::Issue issue = co_await uneFois::prendre(demande);
  uneFois::RenduSiEchec rendu(issue, demande);
  const QString fait = marquerLocal(classe, matricule, nomComplet, optiona, section, sortie, source, d, t,
                                    motifSortie, precoce, now, iu);
  rendu.fait();
  co_return fait;
}

Rows PresenceEcoleService::lignesDuJour(const QString& matricule, const QString& d) const {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM presences_ecole WHERE idm=? AND matricule=? AND date_presence=? AND "
                     "status='0' ORDER BY id DESC LIMIT 1"),
      {_ctx.idm, matricule, d});
}

QString PresenceEcoleService::marquerLocal(const QString& classe, const QString& matricule,
                                           const QString& nomComplet, const QString& optiona,
                                           const QString& section, bool sortie, const QString& source,
                                           const QString& d, const QString& t, const QString& motifSortie,
                                           const QString& precoce, const QDateTime& now,
                                           const QString& iu) const {
  DatabaseService& db = DatabaseService::instance();
  const proprietaires::Portee ecole(proprietaires::Proprietaire::ecole);
  const Rows existantes = lignesDuJour(matricule, d);
  if (existantes.isEmpty()) {
    Row v{{QStringLiteral("user"), _ctx.nom},
          {QStringLiteral("idm"), _ctx.idm},
          {QStringLiteral("id_suc"), _ctx.idSuc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("id_enligne"), 0},
          {QStringLiteral("date_creation"), now.toString(formatsDate::kMomentStocke)}};
    for (const auto& [cle, valeur] :
         presenceEcoleService::eleveDuJour(matricule, nomComplet, classe, section, optiona, _ctx.annee, d))
      v.insert(cle, valeur);
    if (sortie) {
      v.insert(QStringLiteral("heure_arrivee"), QVariant());
      v.insert(QStringLiteral("source_arrivee"), QVariant());
      v.insert(QStringLiteral("heure_sortie"), t);
      v.insert(QStringLiteral("source_sortie"), source);
      v.insert(QStringLiteral("motif_sortie"), presenceEcoleService::ouNul(motifSortie));
      v.insert(QStringLiteral("sortie_prematuree"), precoce);
    } else {
      v.insert(QStringLiteral("heure_arrivee"), t);
      v.insert(QStringLiteral("source_arrivee"), source);
      v.insert(QStringLiteral("heure_sortie"), QVariant());
      v.insert(QStringLiteral("source_sortie"), QVariant());
      v.insert(QStringLiteral("motif_sortie"), QVariant());
      v.insert(QStringLiteral("sortie_prematuree"), QStringLiteral("non"));
    }
    db.insert(kTablePresence, v, Conflit::Replace);
    return sortie ? QStringLiteral("sortie") : QStringLiteral("arrivee");
  }
  const Row& ligne = existantes.first();
  const QVariant id = ligne.value(QStringLiteral("id"));
  if (!sortie) {
    if (!enTexte::champ(ligne, "heure_arrivee").isEmpty()) return QStringLiteral("complet");
    db.update(kTablePresence,
              {{QStringLiteral("heure_arrivee"), t},
               {QStringLiteral("source_arrivee"), source},
               {QStringLiteral("etat"), QStringLiteral("no")}},
              QStringLiteral("id=?"), {id});
    return QStringLiteral("arrivee");
  }
  if (!enTexte::champ(ligne, "heure_sortie").isEmpty()) return QStringLiteral("complet");
  db.update(kTablePresence,
            {{QStringLiteral("heure_sortie"), t},
             {QStringLiteral("source_sortie"), source},
             {QStringLiteral("motif_sortie"), presenceEcoleService::ouNul(motifSortie)},
             {QStringLiteral("sortie_prematuree"), precoce},
             {QStringLiteral("etat"), QStringLiteral("no")}},
            QStringLiteral("id=?"), {id});
  return QStringLiteral("sortie");
}

QCoro::Task<> PresenceEcoleService::_deletePresenceEcole(QString matricule, QDate jour) const {
  const QString d = presenceEcoleService::jour(jour);
  if (_ctx.online) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("delete_presence_ecole")},
                            {QStringLiteral("idm"), _ctx.idm},
                            {QStringLiteral("matricule"), matricule},
                            {QStringLiteral("date_presence"), d}};
    co_await _post(std::move(champs));
    co_return;
  }
  co_await DatabaseService::instance().database();
  presenceEcoleService::supprimerLocal(_ctx.idm, matricule, d);
}

Rows PresenceEcoleService::_rows(const QJsonValue& data) {
  Rows lignes;
  if (!data.isArray()) return lignes;
  for (const QJsonValue& v : data.toArray())
    if (v.isObject()) lignes << v.toObject().toVariantMap();
  return lignes;
}

QCoro::Task<Rows> PresenceEcoleService::roster(QString classe, QString section, QString optiona,
                                               QDate jour) const {
  const QString d = presenceEcoleService::jour(jour);
  if (_ctx.online) {
    ChampsFormulaire champs = presenceEcoleService::champs(_ctx, QStringLiteral("get_presences_classe"));
    champs << ChampsFormulaire{{QStringLiteral("classe"), classe},
                               {QStringLiteral("section"), section},
                               {QStringLiteral("optiona"), optiona},
                               {QStringLiteral("date_presence"), d}};
    const QJsonObject o = co_await _post(std::move(champs));
    co_return _rows(o.value(QStringLiteral("data")));
  }
  co_await DatabaseService::instance().database();
  co_return rosterLocal(classe, section, optiona, d);
}

Rows PresenceEcoleService::rosterLocal(const QString& classe, const QString& section, const QString& optiona,
                                       const QString& d) const {
  DatabaseService& db = DatabaseService::instance();
  QString sql = QStringLiteral(
      "SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||COALESCE(prenom,'')) "
      "AS nom_complet, classe, section, optiona FROM apprenants WHERE idm=? AND classe=? AND status='0'");
  QVariantList args{_ctx.idm, classe};
  if (!section.isEmpty()) {
    sql += QStringLiteral(" AND section=?");
    args << section;
  }
  if (!optiona.isEmpty()) {
    sql += QStringLiteral(" AND optiona=?");
    args << optiona;
  }
  sql += QStringLiteral(" ORDER BY nom COLLATE NOCASE");
  const Rows eleves = db.rawQuery(sql, args);
  const Rows records = db.rawQuery(
      QStringLiteral("SELECT matricule, nom_complet, classe, section, optiona, heure_arrivee, heure_sortie, "
                     "sortie_prematuree, motif_sortie FROM presences_ecole WHERE idm=? AND classe=? AND "
                     "date_presence=? AND status='0'"),
      {_ctx.idm, classe, d});
  QHash<QString, Row> parMatricule;
  for (const Row& r : records) parMatricule.insert(enTexte::champ(r, "matricule"), r);  // the last read wins

  Rows liste;
  liste.reserve(eleves.size() + records.size());
  QSet<QString> presents;
  for (const Row& e : eleves) {
    Row r = e;
    const QString m = enTexte::champ(e, "matricule");
    presents.insert(m);
    presenceEcoleService::copierTemps(r, parMatricule.value(m));
    liste << r;
  }
  for (const Row& rec : records) {
    const QString m = enTexte::champ(rec, "matricule");
    if (m.isEmpty() || presents.contains(m)) continue;
    presents.insert(m);
    const Row& dernier = parMatricule.value(m);
    liste << presenceEcoleService::ligneHistorique(dernier);
  }
  return liste;
}

QCoro::Task<std::optional<Row>> PresenceEcoleService::apprenantParCode(QString code) const {
  // A lookup that fails reads as no pupil: the operator scans again or marks by hand.
  try {
    if (_ctx.online) {
      ChampsFormulaire champs =
          presenceEcoleService::champs(_ctx, QStringLiteral("get_apprenant_by_matricule"));
      champs << ChampsFormulaire{{QStringLiteral("matricule"), code}};
      const QJsonObject o = co_await _post(std::move(champs));
      const QJsonValue data = o.value(QStringLiteral("data"));
      if (data.isObject()) co_return data.toObject().toVariantMap();
      co_return std::nullopt;
    }
    co_await DatabaseService::instance().database();
    const Rows l = presenceEcoleService::apprenantLocal(_ctx.idm, code);
    if (!l.isEmpty()) co_return l.first();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("PRESENCE ▶ recherche ") + code + QStringLiteral(" : ") +
                                texteErreur(e);
  }
  co_return std::nullopt;
}

QString PresenceEcoleService::nomAffiche(const Row& a) {
  const QString complet = enTexte::champ(a, "nom_complet").trimmed();
  if (!complet.isEmpty()) return complet;
  QStringList parts;
  for (const char* c : {"nom", "postnom", "prenom"}) {
    const QString v = enTexte::champ(a, c).trimmed();
    if (!v.isEmpty() && v != QLatin1String("no")) parts << v;
  }
  return parts.join(QLatin1Char(' '));
}

QCoro::Task<std::optional<QJsonObject>> PresenceEcoleService::notifierPresence(QString fait, QString heure,
                                                                               QString matricule, QDate jour,
                                                                               bool sms) const {
  if ((fait != QLatin1String("arrivee") && fait != QLatin1String("sortie")) || matricule.isEmpty())
    co_return std::nullopt;
  try {
    ChampsFormulaire champs = presenceEcoleService::champs(_ctx, QStringLiteral("notifier_presence"));
    champs << ChampsFormulaire{{QStringLiteral("matricule"), matricule},
                               {QStringLiteral("fait"), fait},
                               {QStringLiteral("heure"), heure},
                               {QStringLiteral("date_presence"), presenceEcoleService::jour(jour)},
                               {QStringLiteral("envoyer_sms"),
                                presenceEcoleService::choix(sms, QStringLiteral("1"), QStringLiteral("0"))}};
    const QJsonObject o = co_await _post(std::move(champs));
    const QJsonValue notif = o.value(QStringLiteral("notif"));
    qInfo().noquote() << QStringLiteral("PRESENCE ▶ NOTIF: ") + presenceEcoleService::journalNotif(notif, o);
    if (notif.isObject()) co_return notif.toObject();
  } catch (const std::exception&) {
    // The record stays; a notice that did not go out is not worth interrupting the operator.
  }
  co_return std::nullopt;
}

std::pair<QString, bool> PresenceEcoleService::texteNotification(const QJsonObject& notif) {
  const bool sms = notif.value(QStringLiteral("sms")) == QJsonValue(true);
  bool ok = false;
  int push = serveur::texte(notif.value(QStringLiteral("push"))).trimmed().toInt(&ok);
  if (!ok) push = 0;
  if (sms || push > 0) {
    QString t = QStringLiteral("Parent notifié");
    if (sms) t += QStringLiteral(" par SMS");
    if (sms && push > 0) t += QStringLiteral(" +");
    if (push >= 1) t += QStringLiteral(" notification");
    if (sms) {
      const QJsonValue solde = notif.value(QStringLiteral("solde"));
      t += QStringLiteral(" (reste ") +
           (solde.isUndefined() || solde.isNull() ? QStringLiteral("?") : serveur::texte(solde)) +
           QStringLiteral(" SMS)");
    }
    return {t + QLatin1Char('.'), true};
  }
  const QString message = serveur::message(notif);
  return {message.isEmpty() ? QStringLiteral("Parent non notifié.") : message, false};
}

QString PresenceEcoleService::_faitLabel(const QString& fait, const QString& heure) {
  if (fait == QLatin1String("arrivee")) return QStringLiteral("Arrivée enregistrée à ") + heure;
  if (fait == QLatin1String("sortie")) return QStringLiteral("Sortie enregistrée à ") + heure;
  return QStringLiteral("Arrivée et sortie déjà enregistrées");
}

std::pair<int, int> PresenceEcoleService::_resteCalendaire(QDate de, QDate a) {
  if (!de.isValid() || !a.isValid() || a <= de) return {0, 0};
  int mois = (a.year() - de.year()) * 12 + a.month() - de.month();
  // QDate::addMonths clamps 31 January to 28 February; the calendar rolls into March instead.
  const auto ancre = [&](int m) {
    const QDate premier = QDate(de.year(), de.month(), 1).addMonths(m);
    return premier.addDays(de.day() - 1);
  };
  QDate point = ancre(mois);
  if (point > a) point = ancre(--mois);
  const int jours = int(point.daysTo(a));
  return {std::max(mois, 0), std::max(jours, 0)};
}

QString PresenceEcoleService::texteReste(QDate de, QDate a) {
  const auto [mois, jours] = _resteCalendaire(de, a);
  QStringList parts;
  if (mois > 0) parts << QString::number(mois) + QStringLiteral(" mois");
  parts << presenceEcoleService::motPluriel(jours, "jour");
  return QStringLiteral("Il reste ") + parts.join(QStringLiteral(" et "));
}

std::optional<PresenceEcoleService::CarteAnnee> PresenceEcoleService::carteAnnee(const PresenceConfig& config,
                                                                                 const QString& annee,
                                                                                 const QString& classe,
                                                                                 QDate n) {
  const auto [s, e] = config.bornesAnnee(annee);
  if (!s || !e) return std::nullopt;
  CarteAnnee c;
  c.total = config.joursOuvres(*s, *e, classe, annee);
  if (c.total <= 0) return std::nullopt;
  const QDate p = n < *s ? *s : (n > *e ? *e : n);
  c.parcourus = n < *s ? 0 : config.joursOuvres(*s, p, classe, annee);
  c.restants = std::clamp(c.total - c.parcourus, 0, c.total);
  c.ratio = std::clamp(double(c.parcourus) / c.total, 0.0, 1.0);
  c.pourcent = int(std::lround(c.ratio * 100));
  if (n > *e)
    c.ligne = QStringLiteral("Année scolaire terminée");
  else if (n < *s)
    c.ligne = QStringLiteral("Année pas encore commencée");
  else
    c.ligne = texteReste(p, *e);
  return c;
}
