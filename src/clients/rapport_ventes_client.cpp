#include "clients/rapport_ventes_client.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "clients/carte_vente.h"
#include "clients/feuille_rapport_ventes.h"
#include "clients/rapports_clients.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "impression/rapport_genere.h"
#include "impression/rapport_pdf.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/modele_lignes.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace rapportVentesClient {
namespace {

QString jourLisible(const QString& iso) {
  const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
  return d.isValid() ? d.toString(formatsDate::kJour) : iso;
}

}  // namespace

Rows lignes(Executor& db, const QString& idm, const QString& idSuc, const QString& client, const QDate& debut,
            const QDate& fin) {
  const Rows brutes = db.rawQuery(
      QStringLiteral(
          "SELECT id, produit, qte, qte_vente, pv, remise, devise, date_operation FROM ventes "
          "WHERE client = ? AND idm = ? AND id_suc = ? AND date_operation >= ? AND date_operation < ? "
          "AND CAST(status AS TEXT) = '0' ORDER BY date_operation DESC, id DESC"),
      {client, idm, idSuc, debut.toString(Qt::ISODate), fin.addDays(1).toString(Qt::ISODate)});
  Rows r;
  r.reserve(brutes.size());
  for (const Row& b : brutes) {
    const double qv = lecteurNombre::valeur(b.value(QStringLiteral("qte_vente"))).value_or(0);
    const double qte = qv != 0 ? qv : lecteurNombre::valeur(b.value(QStringLiteral("qte"))).value_or(0);
    const double pv = lecteurNombre::valeur(b.value(QStringLiteral("pv"))).value_or(0);
    const double remise = lecteurNombre::valeur(b.value(QStringLiteral("remise"))).value_or(0);
    // The id keeps a line in place in the list when the report is generated again.
    r.append(Row{{QStringLiteral("id"), b.value(QStringLiteral("id"))},
                 {QStringLiteral("produit"), enTexte::champ(b, "produit")},
                 {QStringLiteral("qte"), qte},
                 {QStringLiteral("pv"), pv},
                 {QStringLiteral("remise"), remise},
                 {QStringLiteral("total_pv"), qte * pv - remise},
                 {QStringLiteral("devise"), enTexte::champ(b, "devise")},
                 {QStringLiteral("date_operation"), enTexte::champ(b, "date_operation")}});
  }
  return r;
}

Rows normaliser(const Rows& rows) {
  Rows r = rows;
  for (Row& l : r)
    for (const char* cle : {"qte", "pv", "remise", "total_pv"})
      l.insert(QString::fromLatin1(cle), nombresRecus::champ(l, cle));
  return r;
}

QMap<QString, double> totaux(const Rows& rows, const QString& deviseAppareil) {
  QMap<QString, double> t;
  for (const Row& r : rows) {
    const QString dv = enTexte::champ(r, "devise");
    t[dv.trimmed().isEmpty() ? deviseAppareil : dv] +=
        lecteurNombre::valeur(r.value(QStringLiteral("total_pv"))).value_or(0);
  }
  return t;
}

QByteArray pdf(const EntetePdf& e, const Rows& rows, const QMap<QString, double>& totaux) {
  rapportsClients::Cadre c{e.entreprise, e.nomSuccursale, QStringLiteral("Rapport des ventes par client")};
  c.infos = {{QStringLiteral("Adresse"), e.adresse},
             {QStringLiteral("Tél"), e.telephone},
             {QStringLiteral("Agent"), e.agent},
             {QStringLiteral("Date"), e.maintenant.toString(formatsDate::kMomentStockeMinute)},
             {QStringLiteral("Client"), e.client.trimmed()},
             {QStringLiteral("Période"), e.debut.toString(formatsDate::kJour) + QStringLiteral("  →  ") +
                                             e.fin.toString(formatsDate::kJour)},
             {QStringLiteral("Ventes"), QString::number(rows.size())}};
  c.colonnes = {{QStringLiteral("#"), false, 0.4},      {QStringLiteral("Produit"), false, 2.2},
                {QStringLiteral("Qté"), true, 0.9},     {QStringLiteral("PV"), true, 1.1},
                {QStringLiteral("Remise"), true, 1},    {QStringLiteral("Total"), true, 1.2},
                {QStringLiteral("Devise"), false, 0.8}, {QStringLiteral("Date"), false, 1.1}};
  for (int i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const QString dv = enTexte::champ(r, "devise");
    c.lignes.append(
        {QString::number(i + 1), enTexte::champ(r, "produit"),
         montants::formatFr(lecteurNombre::valeur(r.value(QStringLiteral("qte"))).value_or(0)),
         montants::formatFr(lecteurNombre::valeur(r.value(QStringLiteral("pv"))).value_or(0)),
         montants::formatFr(lecteurNombre::valeur(r.value(QStringLiteral("remise"))).value_or(0)),
         montants::formatFr(lecteurNombre::valeur(r.value(QStringLiteral("total_pv"))).value_or(0)),
         dv.trimmed().isEmpty() ? e.deviseAppareil : dv, jourLisible(enTexte::champ(r, "date_operation"))});
  }
  if (totaux.isEmpty()) c.totaux = {{QStringLiteral("Total"), QStringLiteral("0.00")}};
  for (auto it = totaux.begin(); it != totaux.end(); ++it)
    c.totaux.append({it.key(), montants::formatMontant(it.value(), it.key())});
  return rapportsClients::produire(c);
}
}  // namespace rapportVentesClient

namespace rvc = rapportVentesClient;
namespace frv = feuilleRapportVentes;

QCoro::Task<> RapportVentesClient::show(QWidget* ecran) {
  if (!ecran) co_return;
  auto* d = new RapportVentesClient(ecran);
  // Named: a temporary closure would be held in the coroutine frame across the wait.
  const std::function<QCoro::Task<>()> init = [d] { return d->_init(); };
  co_await frv::ouvrir(d, init, QStringLiteral("Rapport des ventes par client"));
}

RapportVentesClient::RapportVentesClient(QWidget* ecran)
    : QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran) {
  setObjectName(QStringLiteral("RapportVentesClient"));
  const QDate aujourdhui = horloge::maintenant().date();
  _startDate = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  _endDate = aujourdhui;

  QVBoxLayout* racine = frv::preparer(this);
  frv::entete(this, racine, new QLabel(QStringLiteral("🧾"), this),
              QStringLiteral("Rapport des ventes par client"));
  std::tie(_du, _au) = frv::dates(
      this, racine, [this](bool debut) { return debut ? _startDate : _endDate; },
      [this](bool debut, QDate jour) { _pickDate(debut, jour); });

  _champ = new ChampSuggestions(
      [this](QString texte) -> QCoro::Task<QStringList> {
        QStringList r;
        const QString q = texte.toLower();
        if (!q.isEmpty())
          for (const QString& n : _noms)
            if (n.toLower().contains(q)) r << n;
        co_return r;
      },
      {QStringLiteral("Client"), QStringLiteral("Rechercher un client...")}, this);
  _champ->champ()->setObjectName(QStringLiteral("client"));
  racine->addWidget(_champ);

  _generer = bouton::simple(QStringLiteral("🔍  Générer"), this, "primaire", QStringLiteral("generer"), 44);
  connect(_generer, &QPushButton::clicked, this,
          [this] { lancerTache(_generate(), QStringLiteral("Rapport client")); });
  racine->addWidget(_generer);
  _anneau = new Anneau(28, this);
  racine->addWidget(_anneau, 0, Qt::AlignCenter);

  // A customer of years holds thousands of lines: drawn by the view, no widget per line.
  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [this](const Row& r, int, int role) {
        return frv::carte(r, role, _devise,
                          [](const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); });
      },
      this);
  _vue = frv::liste(this, QStringLiteral("lignesVentes"));
  _vue->setModel(_modele);
  _vue->setItemDelegate(new CarteVente(_vue));
  _compte = new QLabel(this);
  _compte->setObjectName(QStringLiteral("compte"));
  racine->addWidget(_compte);
  racine->addWidget(_vue, 1);
  auto* pied = new QWidget(this);
  _pied = disposition::colonne(pied, {});
  racine->addWidget(pied);
  _exporter =
      bouton::simple(QStringLiteral("Exporter PDF"), this, "danger", QStringLiteral("exporterPdf"), 44);
  connect(_exporter, &QPushButton::clicked, this,
          [this] { lancerTache(_exportPdf(), QStringLiteral("PDF client")); });
  racine->addWidget(_exporter);

  clavier::premierFocus(this, _champ->champ());
  clavier::actionPrincipale(this, _generer);
  clavier::retour(this);
  frv::placer(this, ecran);
  poserVoile(this);
  afficher();
}

RapportVentesClient::~RapportVentesClient() = default;

void RapportVentesClient::message(const QString& texte) {
  if (_ecran) BarreMessage::montrer(_ecran, texte, 4000);
}

QCoro::Task<> RapportVentesClient::_init() {
  QPointer<RapportVentesClient> self(this);
  const auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _role = p.texte(QStringLiteral("role"));
  _enLigne = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  _devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  co_await _loadClients();
}

QCoro::Task<> RapportVentesClient::_loadClients() {
  QPointer<RapportVentesClient> self(this);
  QStringList noms;
  try {
    if (_enLigne) {
      auto envoi = ServeurClient::instance().postFormulaire(
          QStringLiteral("/meruva/mob/api_get_clients.php"),
          {{QStringLiteral("action"), QStringLiteral("get_clients")},
           {QStringLiteral("idm"), _idm},
           {QStringLiteral("id_suc"), _role == QLatin1String("Admin") ? QString() : _idSuc},
           {QStringLiteral("role"), _role}},
          15000);
      ReponseServeur rep = co_await std::move(envoi);
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      if (serveur::status(rep.json))
        for (const QJsonValue& v : serveur::data(rep.json).toArray())
          noms << serveur::texte(v.toObject().value(QStringLiteral("client")));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      for (const Row& r : db->rawQuery(
               QStringLiteral("SELECT client FROM clients WHERE idm = ? AND CAST(status AS TEXT) = '0'"),
               {_idm}))
        noms << r.value(QStringLiteral("client")).toString();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("rapport_ventes_client _loadClients: ") + texteErreur(e);
    co_return;
  }
  QSet<QString> vus;
  QStringList propres;
  for (const QString& n : noms) {
    const QString t = n.trimmed();
    if (!t.isEmpty() && !vus.contains(t)) {
      vus.insert(t);
      propres << t;
    }
  }
  std::sort(propres.begin(), propres.end());
  if (self) _noms = propres;
}

void RapportVentesClient::_pickDate(bool debut, const QDate& jour) {
  frv::choisir(_startDate, _endDate, debut, jour);
  afficher();
}

namespace rapportVentesClient {
namespace {
// Years of a customer's lines: read off the UI thread. Not a coroutine: no frame holds the job's
// lambda.
QCoro::Task<Rows> lignesSurFil(QString idm, QString idSuc, QString client, QDate debut, QDate fin) {
  static TravailleurBase lecteur;
  return lecteur.executer([=](ConnexionSqlite& c) { return rvc::lignes(c, idm, idSuc, client, debut, fin); });
}
}  // namespace
}  // namespace rapportVentesClient

QCoro::Task<Rows> RapportVentesClient::_runQuery(QString client, QDate debut, QDate fin) {
  if (_enLigne) {
    auto envoi = ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_rapport_ventes.php"),
        {{QStringLiteral("action"), QStringLiteral("get_ventes_client")},
         {QStringLiteral("idm"), _idm},
         {QStringLiteral("id_suc"), _idSuc},
         {QStringLiteral("client"), client},
         {QStringLiteral("date_debut"), debut.toString(Qt::ISODate)},
         {QStringLiteral("date_fin"), fin.toString(Qt::ISODate)}},
        25000);
    ReponseServeur rep = co_await std::move(envoi);
    co_return rvc::normaliser(frv::lignesReponse(std::move(rep), {}));
  }
  co_await DatabaseService::instance().database();
  co_return co_await rapportVentesClient::lignesSurFil(_idm, _idSuc, client, debut, fin);
}

QCoro::Task<> RapportVentesClient::_generate() {
  QPointer<RapportVentesClient> self(this);
  const QString client = _champ->champ()->text().trimmed();
  if (client.isEmpty()) {
    message(QStringLiteral("Veuillez choisir un client."));
    co_return;
  }
  _generating = true;
  afficher();
  try {
    const Rows rows = co_await _runQuery(client, _startDate, _endDate);
    if (!self) co_return;
    _records = rows;
    _totaux = rvc::totaux(rows, _devise);
    _generated = true;
    _generating = false;
    afficher();
    if (rows.isEmpty()) message(QStringLiteral("Aucune vente pour ce client sur cette période."));
  } catch (const std::exception& e) {
    if (!self) co_return;
    _generating = false;
    afficher();
    message(QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

void RapportVentesClient::afficher() {
  _du->setText(QStringLiteral("Du\n") + _startDate.toString(formatsDate::kJour));
  _au->setText(QStringLiteral("Au\n") + _endDate.toString(formatsDate::kJour));
  _generer->setEnabled(!_generating);
  _generer->setText(_generating ? QStringLiteral("Génération...") : QStringLiteral("🔍  Générer"));
  _anneau->setVisible(_generating);
  while (QLayoutItem* it = _pied->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  const bool montrer = _generated && !_generating;
  _compte->setVisible(montrer);
  _compte->setText(QString::number(_records.size()) + QStringLiteral(" vente(s)"));
  // The lines stay while a new answer is read, then are replaced in place: the lines both share
  // keep the scroll and the selection.
  if (!_generating) _modele->remplacer(_generated ? _records : Rows());
  _exporter->setVisible(montrer && !_records.isEmpty());
  if (montrer && !_records.isEmpty())
    for (auto it = _totaux.begin(); it != _totaux.end(); ++it) {
      auto* ligne = new QWidget(_pied->parentWidget());
      ligne->setObjectName(QStringLiteral("total_") + it.key());
      auto* h = disposition::ligne(ligne, {});
      h->addWidget(new QLabel(QStringLiteral("Total ") + it.key(), ligne), 1);
      auto* v = new QLabel(montants::formatMontant(it.value(), it.key()), ligne);
      v->setProperty("role", "gras");
      h->addWidget(v);
      _pied->addWidget(ligne);
    }
}

QCoro::Task<> RapportVentesClient::_exportPdf() {
  QPointer<RapportVentesClient> self(this);
  if (_records.isEmpty()) {
    message(QStringLiteral("Aucune donnée à exporter."));
    co_return;
  }
  const EnteteEntreprise f = EnteteEntreprise::lire();
  rvc::EntetePdf e{
      f.entreprise, f.succursale, f.adresse, f.telephone,           f.nom, _champ->champ()->text().trimmed(),
      _devise,      _startDate,   _endDate,  horloge::maintenant(),
  };
  try {
    const QString copie = rapportGenere::ecrireCopieTravail(rvc::pdf(e, _records, _totaux),
                                                            QStringLiteral("rapportVentesClient"));
    if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Le fichier PDF n'a pas pu être écrit."));
    co_await rapportGenere::proposer(_ecran, copie, QStringLiteral("rapportVentesClient"));
  } catch (const std::exception& ex) {
    if (self) message(QStringLiteral("Erreur: ") + texteErreur(ex));
  }
}
