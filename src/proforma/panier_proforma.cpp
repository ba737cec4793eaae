#include "proforma/panier_proforma.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <map>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"

// The creation stamp of a line; outside the anonymous namespace since coroutine frames hold it.
struct MomentProforma {
  QString date, mois, annee;
  static MomentProforma maintenant() {
    const QDateTime t = horloge::maintenant();
    return {t.toString(formatsDate::kJourStocke), t.toString(formatsDate::kMois),
            t.toString(formatsDate::kAnnee)};
  }
};

// What a new basket line takes from its product, the moment and the signed-in user, whichever way
// it was added.
Row ligneNouvelleProforma(const ProduitProforma& p, const MomentProforma& m, const QString& iu) {
  return {{"id_produit", QString::number(p.id)},
          {"pa", p.pa},
          {"mois", m.mois},
          {"annee", m.annee},
          {"id_categorie", p.idCategorie},
          {"facture", ReglagesProforma::prefOuNo("id")},
          {"date_operation", m.date},
          {"user", ReglagesProforma::prefOuNo("nom")},
          {"status", QStringLiteral("3")},
          {"idm", ReglagesProforma::prefOuNo("idm")},
          {"id_suc", ReglagesProforma::prefOuNo("idsuc")},
          {"mode_paiement", QStringLiteral("Cash")},
          {"tel_client", QVariant()},
          {"operation", QStringLiteral("Sortie")},
          {"id_user", ReglagesProforma::prefOuNo("email")},
          {"barcode", p.barcode},
          {"iu", iu},
          {"devise", p.devise}};
}

// ---------------------------------------------------------------------------------------------

ReglagesProforma ReglagesProforma::depuisPreferences() {
  ReglagesProforma r;
  r.enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
  r.idm = preference::texte("idm");
  r.idSuc = preference::texte("idsuc");
  r.idUser = preference::texte("id");
  r.devise = preference::texte("devise");
  return r;
}

QString ReglagesProforma::prefOuNo(const char* cle) {
  const QString v = preference::texte(cle);
  return v.isEmpty() ? QStringLiteral("no") : v;
}

ProduitProforma ProduitProforma::depuis(const Row& r) {
  ProduitProforma p;
  bool ok = false;
  p.id = r.value(QStringLiteral("id")).toString().trimmed().toLongLong(&ok);
  if (!ok) p.id = ProduitProforma::kSansId;
  p.produit = r.value(QStringLiteral("produit")).toString();
  p.barcode = r.value(QStringLiteral("barcode")).toString();
  p.nature = r.value(QStringLiteral("nature")).toString();
  p.devise = r.value(QStringLiteral("devise")).toString();
  p.idCategorie = r.value(QStringLiteral("id_categorie")).toString();
  p.pa = lecteurNombre::valeur(r.value(QStringLiteral("pa"))).value_or(0);
  p.pv = lecteurNombre::valeur(r.value(QStringLiteral("pv"))).value_or(0);
  p.tva = lecteurNombre::valeur(r.value(QStringLiteral("tva"))).value_or(0);
  p.qte = lecteurNombre::valeur(r.value(QStringLiteral("qte"))).value_or(0);
  p.cle = p.produit.toLower() + QChar(0x1F) + p.barcode.toLower();
  return p;
}

// ---------------------------------------------------------------------------------------------
// Gateway

namespace proformaApi {
const QString& chemin() {
  static const QString c = QStringLiteral("/meruva/mob/api_proforma.php");
  return c;
}

QString texte(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("null");
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      QByteArray t;
      json::ajouterNombre(t, d);
      if (std::isfinite(d) && !t.contains('.') && !t.contains('e')) t += ".0";
      return QString::fromLatin1(t);
    }
    default:
      return v.toString();
  }
}

Rows lignesReponse(const QJsonValue& reponse) {
  const QJsonValue v = reponse.isArray() ? reponse : reponse.toObject().value(QStringLiteral("data"));
  Rows rows;
  for (const QJsonValue& e : v.toArray())
    if (e.isObject()) rows << e.toObject().toVariantMap();
  return rows;
}

QCoro::Task<QJsonValue> appelerLeServeur(QString action, ChampsFormulaire champs) {
  ChampsFormulaire envoi{{QStringLiteral("action"), action}};
  envoi += champs;
  const ReponseServeur r = co_await ApiHttp::post(chemin(), envoi, horloge::delaiMs(kDelaiMs));
  QString echec;
  if (r.statutHttp == 0) {
    echec = r.texteEchec();
  } else if (r.statutHttp != 200) {
    echec = QStringLiteral("HTTP %1").arg(r.statutHttp);
  } else {
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
    if (erreur.error != QJsonParseError::NoError) {
      echec = texteEchecServeur(EchecServeur::ReponseIllisible);
    } else if (doc.isArray()) {
      co_return doc.array();
    } else if (serveur::status(doc.object())) {
      co_return doc.object();
    } else {
      const QString m = serveur::message(doc.object());
      echec = m.isEmpty() ? QStringLiteral("Erreur API") : m;
    }
  }
  qInfo().noquote() << QStringLiteral("[API proforma] ") + action + QStringLiteral(" -> ") + echec;
  throw ErreurMeruva(echec);
}

QPair<double, double> remiseEtTva(Executor& db, const QString& facture, const QString& idm,
                                  const QString& idSuc) {
  const Rows s = db.rawQuery(QStringLiteral("SELECT TOTAL(remise) AS r, TOTAL(tva) AS t FROM proforma WHERE "
                                            "facture = ? AND idm = ? AND id_suc = ?"),
                             {facture, idm, idSuc});
  if (s.isEmpty()) return {0, 0};
  return {lecteurNombre::valeur(s.first().value(QStringLiteral("r"))).value_or(0),
          lecteurNombre::valeur(s.first().value(QStringLiteral("t"))).value_or(0)};
}
}  // namespace proformaApi

// ---------------------------------------------------------------------------------------------

PanierProforma::PanierProforma(ReglagesProforma reglages) : _r(std::move(reglages)) {}

ChampsFormulaire PanierProforma::champsBase() const {
  return {{QStringLiteral("idm"), _r.idm}, {QStringLiteral("id_suc"), _r.idSuc}};
}

ChampsFormulaire PanierProforma::champsPanier() const {
  // The server holds every device's open baskets of the branch: the figures are this user's.
  return champsBase() << qMakePair(QStringLiteral("facture"), ReglagesProforma::prefOuNo("id"));
}

ChampsFormulaire PanierProforma::champsAuteur() const {
  return {{QStringLiteral("facture"), ReglagesProforma::prefOuNo("id")},
          {QStringLiteral("user"), ReglagesProforma::prefOuNo("nom")},
          {QStringLiteral("id_user"), ReglagesProforma::prefOuNo("email")}};
}

QString PanierProforma::conditionPanier() const {
  return QStringLiteral("status = '3' AND facture = ? AND idm = ? AND id_suc = ?");
}

QVariantList PanierProforma::argsPanier() const { return {_r.idUser, _r.idm, _r.idSuc}; }

const ProduitProforma* PanierProforma::produit(qint64 id) const {
  const auto it = _index.constFind(id);
  return it == _index.cend() ? nullptr : &_produits.at(*it);
}

// ---------------------------------------------------------------------------------------------
// Loads

ComptageVentes PanierProforma::comptage() {
  return {[this] {
            return ComptageVentes::Garde{{}, shared_from_this()};
          },
          [this]() -> QCoro::Task<std::optional<double>> {
            if (_r.enLigne) {
              const QJsonValue v = co_await proformaApi::appelerLeServeur(
                  QStringLiteral("get_proforma_count"), champsPanier());
              co_return double(ComptageVentes::compteRecu(v.toObject().value(QStringLiteral("count"))));
            }
            if (_r.idUser.isEmpty()) {
              qInfo().noquote() << QStringLiteral("Identifiant de facture absent des préférences (id)");
              co_return std::nullopt;
            }
            Executor* db = co_await DatabaseService::instance().database();
            const Rows n =
                db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM proforma WHERE ") + conditionPanier(),
                             argsPanier());
            co_return n.isEmpty() ? 0 : n.first().value(QStringLiteral("n")).toInt();
          },
          [this](double n) { _nbLignes = int(n); }, QStringLiteral("Erreur lors du comptage des ventes : ")};
}

QCoro::Task<> PanierProforma::fetchProduits() {
  auto garde = shared_from_this();
  auto& prefs = PreferencesStore::instance();
  if (!prefs.containsKey(QStringLiteral("idm")) || !prefs.containsKey(QStringLiteral("idsuc"))) {
    qInfo().noquote() << QStringLiteral("idm ou idsuc absent des préférences");
    co_return;
  }
  try {
    std::vector<ProduitProforma> liste;
    if (_r.enLigne) {
      ChampsFormulaire champs = champsBase();
      champs << qMakePair(QStringLiteral("page"), QStringLiteral("0"))
             << qMakePair(QStringLiteral("pageSize"), QStringLiteral("100000"));
      const QJsonValue v = co_await proformaApi::appelerLeServeur(QStringLiteral("get_produits"), champs);
      const Rows rows = proformaApi::lignesReponse(v);
      liste.reserve(rows.size());
      for (const Row& r : rows) liste.push_back(ProduitProforma::depuis(r));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      // Read as flat lists: a map per row would cost more than the whole query on a large branch.
      const LignesBrutes b = db->rawQueryListes(
          QStringLiteral("SELECT id, produit, barcode, nature, devise, id_categorie, pa, pv, tva, qte "
                         "FROM produits WHERE status = '0' AND idm = ? AND id_suc = ?"),
          {_r.idm, _r.idSuc});
      liste.reserve(b.lignes.size());
      for (const QVariantList& l : b.lignes) {
        ProduitProforma p;
        bool ok = false;
        p.id = l.value(0).toString().toLongLong(&ok);
        if (!ok) p.id = ProduitProforma::kSansId;
        p.produit = l.value(1).toString();
        p.barcode = l.value(2).toString();
        p.nature = l.value(3).toString();
        p.devise = l.value(4).toString();
        p.idCategorie = l.value(5).toString();
        p.pa = lecteurNombre::valeur(l.value(6)).value_or(0);
        p.pv = lecteurNombre::valeur(l.value(7)).value_or(0);
        p.tva = lecteurNombre::valeur(l.value(8)).value_or(0);
        p.qte = lecteurNombre::valeur(l.value(9)).value_or(0);
        p.cle = p.produit.toLower() + QChar(0x1F) + p.barcode.toLower();
        liste.push_back(std::move(p));
      }
    }
    _produits = std::move(liste);
    _index.clear();
    _index.reserve(qsizetype(_produits.size()));
    QList<qint64> ids;
    ids.reserve(qsizetype(_produits.size()));
    for (qsizetype i = 0; i < qsizetype(_produits.size()); ++i) {
      const qint64 id = _produits[size_t(i)].id;
      if (id == ProduitProforma::kSansId) continue;
      _index.insert(id, i);
      ids << id;
    }
    qInfo().noquote() << QStringLiteral("🟦 PROFORMA fetchProduits -> mode=") +
                             (_r.enLigne ? QStringLiteral("serveur") : QStringLiteral("local")) +
                             QStringLiteral(" resultats=") + QString::number(_produits.size());
    co_await _loadProformaStatsForIds(ids);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("🟥 PROFORMA fetchProduits ERREUR: ") + texteErreur(e);
  }
}

QCoro::Task<> PanierProforma::_loadProformaStatsForIds(QList<qint64> ids) {
  auto garde = shared_from_this();
  if (ids.isEmpty()) co_return;
  try {
    if (_r.enLigne) {
      QStringList t;
      t.reserve(ids.size());
      for (qint64 id : ids) t << QString::number(id);
      ChampsFormulaire champs = champsPanier();
      champs << qMakePair(QStringLiteral("ids"), t.join(QLatin1Char(',')));
      const QJsonValue v =
          co_await proformaApi::appelerLeServeur(QStringLiteral("get_proforma_stats_batch"), champs);
      for (const QJsonValue& e : v.toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject o = e.toObject();
        bool ok = false;
        const qint64 id = serveur::texte(o.value(QStringLiteral("id_produit"))).toLongLong(&ok);
        if (!ok) continue;
        _figures.insert(id, {lecteurNombre::valeur(o.value(QStringLiteral("totalCount"))).value_or(0),
                             lecteurNombre::valeur(o.value(QStringLiteral("remise"))).value_or(0),
                             lecteurNombre::valeur(o.value(QStringLiteral("totalMontant"))).value_or(0),
                             serveur::texte(o.value(QStringLiteral("nature")))});
      }
      co_return;
    }
    Executor* db = co_await DatabaseService::instance().database();
    // The basket is small: group it whole, then keep the asked ids, rather than bind 20,000 of them.
    const QSet<qint64> voulus(ids.cbegin(), ids.cend());
    const LignesBrutes b = db->rawQueryListes(
        QStringLiteral("SELECT id_produit, MAX(nature), SUM(qte), SUM(remise), SUM(tot_pv + tva) "
                       "FROM proforma WHERE ") +
            conditionPanier() + QStringLiteral(" GROUP BY id_produit"),
        argsPanier());
    for (const QVariantList& l : b.lignes) {
      bool ok = false;
      const qint64 id = l.value(0).toString().trimmed().toLongLong(&ok);
      if (!ok || !voulus.contains(id)) continue;
      _figures.insert(
          id, {lecteurNombre::valeur(l.value(2)).value_or(0), lecteurNombre::valeur(l.value(3)).value_or(0),
               lecteurNombre::valeur(l.value(4)).value_or(0),
               l.value(1).isNull() ? QString() : l.value(1).toString()});
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur _loadProformaStatsForIds: ") + texteErreur(e);
  }
}

QList<QPair<QString, double>> PanierProforma::totauxParDevise() const {
  // The server and the table give one figure for the whole basket: per currency, each product's
  // share counts in its own.
  std::map<QString, double> sommes;
  for (auto it = _figures.cbegin(); it != _figures.cend(); ++it) {
    if (!it->dansPanier()) continue;
    const ProduitProforma* p = produit(it.key());
    sommes[p ? p->devise : QString()] += it->totalMontant;
  }
  if (sommes.size() < 2) return {{sommes.empty() ? _r.devise : sommes.begin()->first, _total}};
  QList<QPair<QString, double>> t;
  for (const auto& [devise, somme] : sommes) t.append({devise, somme});
  return t;
}

double PanierProforma::getTotalVentes(Executor& db, const ReglagesProforma& r) {
  const Rows t = db.rawQuery(
      QStringLiteral("SELECT COALESCE(SUM(tot_pv + tva), 0) AS t FROM proforma WHERE status = '3' AND "
                     "facture = ? AND idm = ? AND id_suc = ?"),
      {r.idUser, r.idm, r.idSuc});
  return t.isEmpty() ? 0 : lecteurNombre::valeur(t.first().value(QStringLiteral("t"))).value_or(0);
}

QCoro::Task<> PanierProforma::chargerTotalVentes() {
  auto garde = shared_from_this();
  try {
    if (_r.enLigne) {
      const QJsonValue v =
          co_await proformaApi::appelerLeServeur(QStringLiteral("get_proforma_total"), champsPanier());
      _total = lecteurNombre::valeur(v.toObject().value(QStringLiteral("total"))).value_or(0);
      co_return;
    }
    Executor* db = co_await DatabaseService::instance().database();
    _total = getTotalVentes(*db, _r);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur loadTotalVentes: ") + texteErreur(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Writes

QCoro::Task<> PanierProforma::rafraichirApresEcriture(qint64 idProduit) {
  // Only the written product's figures can have moved: the list itself is never changed here.
  co_await lireNombreVentes();
  const QList<qint64> ids{idProduit};
  co_await _loadProformaStatsForIds(ids);
  co_await chargerTotalVentes();
}

QCoro::Task<> PanierProforma::_enregistrerVente(qint64 idProduit) {
  auto garde = shared_from_this();
  const ProduitProforma* trouve = produit(idProduit);
  if (!trouve) throw ErreurMeruva(QStringLiteral("Produit non trouvé."));
  const ProduitProforma p = *trouve;
  const MomentProforma m = MomentProforma::maintenant();
  const QString iu = newIu();
  if (_r.enLigne) {
    ChampsFormulaire champs = champsBase();
    champs << qMakePair(QStringLiteral("id_produit"), QString::number(p.id))
           << qMakePair(QStringLiteral("qte_delta"), QStringLiteral("1"));
    champs += champsAuteur();
    champs << qMakePair(QStringLiteral("iu"), iu);
    const QJsonValue v = co_await proformaApi::appelerLeServeur(QStringLiteral("add_proforma"), champs);
    _applyProformaActionResult(p.id, v, p.nature);
    co_return;
  }
  auto& db = DatabaseService::instance();
  co_await db.database();
  {
    // Closed before the refresh below suspends.
    const proprietaires::Portee portee(proprietaires::Proprietaire::proforma);
    const Rows existe = db.rawQuery(QStringLiteral("SELECT id, qte, pv FROM proforma WHERE ") +
                                        conditionPanier() + QStringLiteral(" AND id_produit = ? LIMIT 1"),
                                    argsPanier() << QString::number(p.id));
    if (existe.isEmpty()) {
      Row ligne = ligneNouvelleProforma(p, m, iu);
      ligne.insert(Row{{"produit", p.produit},
                       {"qte", 1.0},
                       {"pv", p.pv},
                       {"client", QVariant()},
                       {"remise", 0.0},
                       {"tva", p.pv * p.tva / 100},
                       {"tot_pa", p.pa},
                       {"tot_pv", p.pv},
                       {"nature", QString()}});
      db.insert(QStringLiteral("proforma"), ligne, Conflit::Replace);
    } else {
      const Row& l = existe.first();
      const double qte = std::floor(lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0)) + 1;
      // Totals follow the line's own price, so that card, total and document agree after a dialog price.
      const double pv = lecteurNombre::valeur(l.value(QStringLiteral("pv"))).value_or(0);
      db.update(QStringLiteral("proforma"),
                {{"qte", qte},
                 {"tot_pa", qte * p.pa},
                 {"tot_pv", qte * pv},
                 {"tva", qte * (pv * p.tva / 100)},
                 {"nature", p.nature},
                 {"date_operation", m.date}},
                QStringLiteral("id = ?"), {l.value(QStringLiteral("id"))});
    }
  }
  co_await rafraichirApresEcriture(p.id);
}

QCoro::Task<> PanierProforma::enregistrerVente2(SaisieProforma s) {
  auto garde = shared_from_this();
  const MomentProforma m = MomentProforma::maintenant();
  const QString iu = newIu();
  if (_r.enLigne) {
    ChampsFormulaire champs = champsBase();
    champs << qMakePair(QStringLiteral("produit_id"), QString::number(s.idProduit))
           << qMakePair(QStringLiteral("new_qte"), proformaApi::texte(s.quantite))
           << qMakePair(QStringLiteral("new_remise"), proformaApi::texte(s.remise))
           << qMakePair(QStringLiteral("new_pv"), proformaApi::texte(s.prix))
           << qMakePair(QStringLiteral("produit"), s.produit)
           << qMakePair(QStringLiteral("nature"), s.nature);
    champs += champsAuteur();
    const QJsonValue v = co_await proformaApi::appelerLeServeur(QStringLiteral("update_proforma"), champs);
    _applyProformaActionResult(s.idProduit, v, s.nature);
    co_return;
  }
  auto& db = DatabaseService::instance();
  co_await db.database();
  {
    const proprietaires::Portee portee(proprietaires::Proprietaire::proforma);
    const Rows prod = db.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ?"), {s.idProduit});
    if (prod.isEmpty()) throw ErreurMeruva(QStringLiteral("Produit non trouvé."));
    const ProduitProforma p = ProduitProforma::depuis(prod.first());
    const double tvaUnite = p.tva > 0 ? p.tva * s.prix / 100 : 0;
    const Rows existe = db.rawQuery(QStringLiteral("SELECT id FROM proforma WHERE ") + conditionPanier() +
                                        QStringLiteral(" AND id_produit = ? LIMIT 1"),
                                    argsPanier() << QString::number(s.idProduit));
    if (existe.isEmpty()) {
      Row ligne = ligneNouvelleProforma(p, m, iu);
      ligne.insert(Row{{"produit", s.produit},
                       {"qte", s.quantite},
                       {"pv", s.prix},
                       {"client", QString()},
                       {"remise", s.quantite * s.remise},
                       {"tva", tvaUnite * s.quantite},
                       {"tot_pa", p.pa * s.quantite},
                       {"tot_pv", s.prix * s.quantite},
                       {"nature", s.nature}});
      db.insert(QStringLiteral("proforma"), ligne, Conflit::Replace);
    } else {
      db.update(QStringLiteral("proforma"),
                {{"qte", s.quantite},
                 {"pv", s.prix},
                 {"tot_pa", p.pa * s.quantite},
                 {"tot_pv", s.prix * s.quantite},
                 {"tva", tvaUnite * s.quantite},
                 {"remise", s.quantite * s.remise},
                 {"nature", s.nature},
                 {"produit", s.produit},
                 {"date_operation", m.date}},
                QStringLiteral("id = ?"), {existe.first().value(QStringLiteral("id"))});
    }
  }
  co_await rafraichirApresEcriture(s.idProduit);
}

void PanierProforma::_applyProformaActionResult(qint64 idProduit, const QJsonValue& reponse,
                                                const QString& nature) {
  const QJsonObject o = reponse.toObject();
  const QJsonValue stats = o.value(QStringLiteral("product_stats"));
  if (stats.isObject()) {
    const QJsonObject s = stats.toObject();
    _figures.insert(idProduit,
                    {lecteurNombre::valeur(s.value(QStringLiteral("totalCount"))).value_or(0),
                     lecteurNombre::valeur(s.value(QStringLiteral("remise"))).value_or(0),
                     lecteurNombre::valeur(s.value(QStringLiteral("totalMontant"))).value_or(0), nature});
  }
  // The action is done on the server: a count it cannot give leaves the shown one.
  if (o.contains(QStringLiteral("count"))) {
    try {
      _nbLignes = int(ComptageVentes::compteRecu(o.value(QStringLiteral("count"))));
    } catch (const ErreurMeruva& e) {
      qWarning().noquote() << QStringLiteral("Nombre de lignes non mis à jour : ") + e.message();
    }
  }
  _total = lecteurNombre::valeur(o.value(QStringLiteral("total"))).value_or(0);
}

int PanierProforma::supprimerVentesQuantiteZero() {
  const proprietaires::Portee portee(proprietaires::Proprietaire::proforma);
  return DatabaseService::instance().supprimerLignes(
      QStringLiteral("proforma"), conditionPanier() + QStringLiteral(" AND qte = 0"), argsPanier());
}
