/*
 * Runs the customer menus of a screen: the reports (lists, turnover, loyalty) and the subscription
 * and subscription payment sheets. A menu entry starts a task that asks for what it needs, reads
 * rows from the server when `internet_only` is "oui" or else from the local database, hands them
 * to the plain functions of `rapportsClients`, then offers the PDF. The branch sheet fills
 * `_nomsSuc`, which later labels read, and the turnover sheet leaves its branch and period in
 * members that `_generateCaReport` picks up. Because dialogs and requests suspend these tasks, the
 * code tests its QPointers again after a wait before using the screen.
 */
#include "clients/rapports_gestion_clients.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "clients/abonnements_clients.h"
#include "clients/clients_service.h"
#include "clients/feuilles_clients.h"
#include "clients/rapports_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "core/transmission_recu.h"
#include "fidelite/fidelite_locale.h"
#include "impression/rapport_genere.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/theme.h"
#include "vente/service_produit_en_attente.h"

namespace fc = feuillesClients;
namespace rc = rapportsClients;

namespace rapportsGestionClients {
namespace {

// A dialog of these reports, its title again at the head of its column.
QVBoxLayout* dialogue(QDialog* d, const QString& nom, const QString& titre) {
  d->setObjectName(nom);
  // The dialog deletes itself once closed, so callers hold it in a QPointer and take the answer
  // from a shared value, not from its widgets.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  auto* l = disposition::colonne(d, {22, 18, 22, 16});
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  return l;
}

// The dialog's foot: "Annuler", which closes it, and its confirm button, to the right.
QPushButton* pied(QDialog* d, QVBoxLayout* l, const QString& texte, const QString& nom) {
  // Only the cancel button is wired here. The confirm button comes back unconnected because one
  // caller accepts at once while another first checks what was typed.
  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(texte, d, "primaire", nom);
  boutons->addStretch(1);
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  l->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return ok;
}

// A read-only date field: shows its day as "yyyy-MM-dd", or its label while none is chosen.
QPushButton* champDate(QWidget* parent, const QString& nom, const QString& libelle,
                       std::shared_ptr<std::optional<QDate>> date, QDate min, QDate max,
                       std::function<void()> apres = {}) {
  // The chosen day lives in `date`, which the caller shares: the field writes it and the caller
  // reads it later, so no result has to be fetched from the button.
  auto* b = new QPushButton(parent);
  b->setObjectName(nom);
  b->setProperty("role", "secondaire");
  b->setAccessibleName(libelle);
  // Captured by value, with `date` as a shared pointer, so each call shows the current day:
  // "2024-03-05" once 5 March 2024 is chosen, the label before that.
  const auto afficher = [b, libelle, date] {
    b->setText(QStringLiteral("📅  ") + (*date ? (*date)->toString(Qt::ISODate) : libelle));
  };
  afficher();
  QObject::connect(b, &QPushButton::clicked, b, [=] {
    // The coroutine receives its values as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda object, which is gone by the time the date picker
    // returns.
    lancerTache(
        [](QPointer<QPushButton> b, QString libelle, std::shared_ptr<std::optional<QDate>> date, QDate min,
           QDate max, std::function<void()> afficher, std::function<void()> apres) -> QCoro::Task<> {
          // The picker opens on the day already chosen, or on today's date when there is none.
          const auto choisie = co_await dialogueDate::choisir(
              b, libelle, date->value_or(horloge::maintenant().date()), min, max);
          // The button may have been destroyed while the picker was open, and a cancelled picker
          // must leave the earlier day in place.
          if (!b || !choisie) co_return;
          *date = *choisie;
          // `apres` runs last because the callbacks given to `periodeEtGenerer` read the shared
          // date and must find the new day there.
          afficher();
          if (apres) apres();
        }(b, libelle, date, min, max, afficher, apres),
        QStringLiteral("Choix de date"));
  });
  return b;
}

// A `data` value that is not an array reads as an empty one, so callers can loop without testing
// its type.
QJsonArray lignesDonnees(const ReponseServeur& rep) { return serveur::data(rep.json).toArray(); }

// A report sheet's period, "Date début" and "Date fin" side by side, and its "Générer le rapport" button
// under them; `apresDebut` and `apresFin` run when their date is chosen.
QPushButton* periodeEtGenerer(QWidget* porteur, QVBoxLayout* corps,
                              std::shared_ptr<std::optional<QDate>> debut,
                              std::shared_ptr<std::optional<QDate>> fin,
                              std::function<void()> apresDebut = {}, std::function<void()> apresFin = {}) {
  // Both fields accept the same range, from 2000-01-01 to 2100-01-01, whatever the other one
  // holds.
  const QDate min(2000, 1, 1), max(2100, 1, 1);
  auto* dates = new QHBoxLayout;
  dates->addWidget(champDate(porteur, QStringLiteral("dateDebut"), QStringLiteral("Date début"), debut, min,
                             max, apresDebut));
  dates->addWidget(
      champDate(porteur, QStringLiteral("dateFin"), QStringLiteral("Date fin"), fin, min, max, apresFin));
  corps->addLayout(dates);
  // Returned without a click handler. The turnover sheet closes first and has its dates checked
  // afterwards, while the loyalty sheet checks them before it closes.
  auto* generer = bouton::simple(QStringLiteral("📄  Générer le rapport"), porteur, "primaire",
                                 QStringLiteral("genererRapport"), 44);
  corps->addWidget(generer);
  return generer;
}

// A call to the loyalty API for the connected branch; `champs` follow the firm and branch.
QCoro::Task<ReponseServeur> fidelite(const QString& action, const ChampsFormulaire& champs, int delaiMs) {
  // The firm and branch come from the preferences on each call, so callers pass only the fields
  // proper to their action. A branch picked for another report has no effect here.
  ChampsFormulaire tout{
      {QStringLiteral("action"), action},
      {QStringLiteral("idm"), PreferencesStore::instance().texte(QStringLiteral("idm"))},
      {QStringLiteral("id_suc"), PreferencesStore::instance().texte(QStringLiteral("idsuc"))}};
  tout += champs;
  return ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/api_fidelite_mobile.php"), tout,
                                                  delaiMs);
}

// Shows the branch sheet and returns while it is still open. `choix` ends in one of three states:
// no value when the sheet is closed without a choice, an empty string for all branches, or the id
// of one branch. Callers must keep the first two apart.
QDialog* feuilleSuccursales(QWidget* ecran, const QList<QPair<QString, QString>>& branches,
                            std::shared_ptr<std::optional<QString>> choix) {
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> d = fc::feuille(ecran, QStringLiteral("choixSuccursale"), &corps);
  QWidget* porteur = corps->parentWidget();
  auto* titre = libelle::enveloppe(QStringLiteral("Choisir une succursale"), porteur, "titre");
  corps->addWidget(titre);
  // Captures by reference, which holds only because it is called while this function runs. The
  // click handler it installs outlives the function and therefore copies `d`, `choix` and `id`.
  const auto ligne = [&](const QString& icone, const QString& texte, const QString& sous, const QString& id,
                         const QString& nom) {
    auto* b = new QPushButton(
        icone + QStringLiteral("  ") + texte + (sous.isEmpty() ? QString() : QLatin1Char('\n') + sous),
        porteur);
    b->setObjectName(nom);
    b->setProperty("role", "ligne");
    // A row with a second line of text, here the branch id, needs the greater height.
    b->setMinimumHeight(sous.isEmpty() ? 40 : 52);
    // The choice is stored before the dialog is accepted, since whoever waits for the closing
    // reads `choix` straight afterwards.
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, id] {
      *choix = id;
      d->accept();
    });
    corps->addWidget(b);
    return b;
  };
  // The empty id is the value that `rc::clientsForReport` takes as "no branch filter" and
  // `rc::sucLabel` as "Toutes".
  auto* toutes = ligne(QStringLiteral("🌐"), QStringLiteral("Toutes les succursales"), {}, QString(),
                       QStringLiteral("toutesSuccursales"));
  police::gras(toutes);
  auto* trait = new QFrame(porteur);
  trait->setFrameShape(QFrame::HLine);
  corps->addWidget(trait);
  // The object names carry the position in the list, not the branch id: the first branch is
  // `succursale_0`, the second `succursale_1`.
  for (int i = 0; i < branches.size(); ++i)
    ligne(QStringLiteral("🏪"), branches[i].second, QStringLiteral("ID: ") + branches[i].first,
          branches[i].first, QStringLiteral("succursale_") + QString::number(i));
  clavier::premierFocus(d, toutes);
  fc::montrer(d, ecran);
  return d;
}

}  // namespace
}  // namespace rapportsGestionClients

// The screen is also the QObject parent, so this object is destroyed with it. That is why a task
// started here holds a QPointer to it and tests that pointer after a wait.
RapportsGestionClients::RapportsGestionClients(QWidget* ecran, Ecran lien)
    : QObject(ecran), _ecran(ecran), _lien(std::move(lien)) {}

// Nothing is cached here: the store is asked on each call, so a changed role, branch or mode
// counts from the next action on.
QString RapportsGestionClients::pref(const char* cle) const {
  return PreferencesStore::instance().texte(QString::fromLatin1(cle));
}

// Only the exact text "oui" selects the server; an empty or different value means the local
// database.
bool RapportsGestionClients::enLigne() const { return pref("internet_only") == QLatin1String("oui"); }

// The text is dropped when the screen is gone, so callers need not test `_ecran` first. They must
// still know that this object exists, hence the tests of `self` before calls made after a wait.
void RapportsGestionClients::message(const QString& texte, const QColor& couleur) {
  if (_ecran) BarreMessage::montrer(_ecran, texte, 4000, couleur);
}

// These texts must stay identical to those compared in `choisirMenuEcran`. An entry added here
// alone would go through the branch choice and then do nothing.
bool RapportsGestionClients::entreeEcran(const QString& e) {
  static const QStringList entrees{QStringLiteral("Liste des Clients"), QStringLiteral("Rapport Fidélité"),
                                   QStringLiteral("Clients à Livrer"), QStringLiteral("Liste des Impayés"),
                                   QStringLiteral("Chiffre d'Affaire par Client")};
  return entrees.contains(e);
}

// The same pairing holds with `choisirMenuCarte`, which ignores a text it does not know.
bool RapportsGestionClients::entreeCarte(const QString& e) {
  static const QStringList entrees{QStringLiteral("Historique Fidélité"),
                                   QStringLiteral("Souscrire à un Abonnement"),
                                   QStringLiteral("Payer un Abonnement")};
  return entrees.contains(e);
}

void RapportsGestionClients::choisirMenuEcran(const QString& entree) {
  // Loyalty leaves before the branch question because its reads use the connected branch, `idsuc`,
  // for an Admin as well.
  if (entree == QStringLiteral("Rapport Fidélité")) {
    _openRapportFideliteDialog();
    return;
  }
  // `self` and `entree` are parameters, not captures, so that they survive in the coroutine's
  // frame after the lambda object is gone.
  lancerTache(
      [](QPointer<RapportsGestionClients> self, QString entree) -> QCoro::Task<> {
        const auto suc = co_await self->_chooseSucForReport();
        // No value means the branch sheet was closed without a choice and ends the action. An
        // empty string is a valid answer, all branches, and goes on.
        if (!self || !self->_ecran || !suc) co_return;
        if (entree == QLatin1String("Liste des Clients")) {
          co_await self->_openClientsList(*suc);
        } else if (entree == QStringLiteral("Liste des Impayés")) {
          co_await self->_openClientsList1(*suc);
        } else if (entree == QStringLiteral("Clients à Livrer")) {
          // The period dialog can be confirmed with a date still unset, so both inner values are
          // tested before they are dereferenced.
          const auto periode = co_await self->choisirPlageDates();
          if (!self || !periode || !periode->first || !periode->second) co_return;
          co_await self->_openSalesReport(*periode->first, *periode->second, *suc);
        } else if (entree == QLatin1String("Chiffre d'Affaire par Client")) {
          // Not awaited: this call only shows the sheet, and the report is started later by the
          // sheet's own button.
          self->_openCaReportDialog(*suc);
        }
      }(this, entree),
      entree);
}

// The history and the payment take the whole row of the customer, since they read further columns
// from it; the subscription needs only the name, the telephone and the `iu`.
void RapportsGestionClients::choisirMenuCarte(const QString& entree, const Row& r) {
  if (entree == QStringLiteral("Historique Fidélité"))
    _showHistoriqueFidelite(r);
  else if (entree == QStringLiteral("Souscrire à un Abonnement"))
    _showSouscrireClientModal(enTexte::champ(r, "client"), enTexte::champ(r, "tel"), enTexte::champ(r, "iu"));
  else if (entree == QLatin1String("Payer un Abonnement"))
    _showSouscrireClientModalPaiement(r);
}

// ---- report branch ----

QCoro::Task<std::optional<QString>> RapportsGestionClients::_chooseSucForReport() {
  // Only an Admin is asked. For other roles the connected branch is returned at once, without
  // opening a sheet or loading branch names.
  if (pref("role") == QLatin1String("Admin")) co_return co_await _selectSuccursale();
  co_return pref("idsuc");
}

// Loads the branches, then lets the user pick one. A failed load shows its error and still opens
// the sheet, where "Toutes les succursales" remains available.
QCoro::Task<std::optional<QString>> RapportsGestionClients::_selectSuccursale() {
  QPointer<RapportsGestionClients> self(this);
  QList<QPair<QString, QString>> branches;
  try {
    if (enLigne()) {
      auto envoi = ServeurClient::instance().postFormulaire(
          QStringLiteral("/meruva/mob/api_liste_succursale.php"),
          {{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("idm"), pref("idm")}}, 12000);
      ReponseServeur rep = co_await std::move(envoi);
      // An answer that is not JSON is an error and is reported. A readable answer with a negative
      // status just adds no branch.
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      if (serveur::status(rep.json))
        for (const QJsonValue& v : rapportsGestionClients::lignesDonnees(rep)) {
          const QJsonObject o = v.toObject();
          // The key is chosen by its presence, not its content: when both exist, `id_suc` is used
          // even if it is empty. The name below follows the same rule.
          QString id = serveur::texte(o.contains(QStringLiteral("id_suc")) ? o.value(QStringLiteral("id_suc"))
                                                                           : o.value(QStringLiteral("id")));
          QString nom = serveur::texte(o.contains(QStringLiteral("nom_succursal"))
                                           ? o.value(QStringLiteral("nom_succursal"))
                                           : o.value(QStringLiteral("succursal")));
          branches.append({id, nom.isEmpty() ? QStringLiteral("Sans nom") : nom});
        }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      // NOCASE makes the order ignore case for ASCII letters, so "alpha" is sorted next to "Alpha"
      // and not after "Zeta".
      for (const Row& r :
           db->rawQuery(QStringLiteral("SELECT nom_succursal, id_suc FROM succursal WHERE idm = ? "
                                       "ORDER BY nom_succursal COLLATE NOCASE"),
                        {pref("idm")})) {
        const QString nom = enTexte::champ(r, "nom_succursal");
        branches.append({enTexte::champ(r, "id_suc"), nom.isEmpty() ? QStringLiteral("Sans nom") : nom});
      }
    }
  } catch (const std::exception& e) {
    // `message` is a member call, so the object must still exist; the request or the opening of
    // the database may have outlasted it.
    if (self)
      message(QStringLiteral("Erreur chargement succursales: ") + texteErreur(e), theme::kRougeErreur);
  }
  if (!self || !_ecran) co_return std::nullopt;
  // The names are rebuilt on each load, so a branch that has disappeared does not keep its label.
  // `_sucLabel` reads this map after the choice.
  _nomsSuc.clear();
  for (const auto& [id, nom] : branches) _nomsSuc.insert(id, nom);

  // Shared with the click handlers of the sheet. It belongs to this frame too, so it can still be
  // read once the sheet has closed.
  auto choix = std::make_shared<std::optional<QString>>();
  QPointer<QDialog> d = rapportsGestionClients::feuilleSuccursales(_ecran, branches, choix);
  // `feuilleSuccursales` has already shown the sheet; what remains is to wait for its closing.
  co_await dialogueDate::attendreOuvert(d);
  co_return *choix;
}

// `_nomsSuc` may be empty, as it is for a user who never gets the branch sheet. The preferences
// then supply the id and name of the own branch.
QString RapportsGestionClients::_sucLabel(const QString& idSuc) const {
  return rc::sucLabel(idSuc, _nomsSuc, pref("idsuc"), preference::nomSuccursale());
}

// The source is the list the screen has loaded, not a new query, so a report covers the customers
// the screen holds at that moment. Without a screen its callback must not be called, hence the
// empty list.
Rows RapportsGestionClients::_clientsForReport(const QString& idSuc) const {
  return _ecran ? rc::clientsForReport(_lien.clients(), idSuc) : Rows{};
}

// ---- lists ----

namespace rapportsGestionClients {
namespace {
// Gathers what surrounds a list in one go: the firm, the agent, the currency and the time.
// `succursale` is the label of the chosen branch, whereas `nomSuccursale` is the branch of the
// firm's own header.
rc::EnteteListe entete(const QString& succursale) {
  const auto& p = PreferencesStore::instance();
  rc::EnteteListe e;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  e.entreprise = firme.entreprise;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.nomSuccursale = firme.succursale;
  e.agent = firme.nom;
  e.devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  e.succursale = succursale;
  e.maintenant = horloge::maintenant();
  // Both conditions are needed: the turnover column is kept for an Admin, and its figures come
  // from a read of the local database, which `listeSimple` makes only when this flag is set.
  e.avecCA = p.texte(QStringLiteral("role")) == QLatin1String("Admin") &&
             p.texte(QStringLiteral("internet_only")) != QLatin1String("oui");
  return e;
}
}  // namespace
}  // namespace rapportsGestionClients

// Serves both the full list and the list of debts; `dettes` changes only the function that builds
// the document. The heading and the customers are taken before the first wait, so a later change
// on the screen does not alter the report.
QCoro::Task<> RapportsGestionClients::listeSimple(QString idSuc, bool dettes) {
  QPointer<RapportsGestionClients> self(this);
  const rc::EnteteListe e = rapportsGestionClients::entete(_sucLabel(idSuc));
  const Rows clients = _clientsForReport(idSuc);
  QHash<QString, double> ca;
  try {
    // The yearly turnover is read only if it will be printed and there is someone to print it for.
    // Otherwise `ca` stays empty and the database is not opened.
    if (e.avecCA && !clients.isEmpty()) {
      if (_ecran) _lien.occuper(true);
      Executor* db = co_await DatabaseService::instance().database();
      // `pref` and `_lien` are members, so the object must be known to exist before the next lines
      // use them.
      if (!self) co_return;
      // The year is asked of the database, in UTC, and not taken from the device's local date,
      // which can differ around New Year.
      ca = rc::caAnnee(*db, pref("idm"), rc::anneeUtcBase(*db));
      if (self && _ecran) _lien.occuper(false);
    }
    if (!self) co_return;
    const rc::Liste l = dettes ? rc::clientsAvecDette(e, clients, ca) : rc::listeClients(e, clients, ca);
    // A `Liste` holds either a document or the message that replaces it. When there is a message,
    // there is no PDF to offer.
    if (!l.message.isEmpty()) {
      message(l.message, theme::kOrangeAvertissement);
      co_return;
    }
    // Awaited inside the `try` because `_showPdfOptions` throws when the file cannot be written,
    // and the handler below turns that into a message.
    co_await _showPdfOptions(l.pdf, l.nomFichier);
  } catch (const std::exception& ex) {
    if (!self) co_return;
    // The failure may have come while the screen was marked busy, so the mark is removed here as
    // well.
    if (_ecran) _lien.occuper(false);
    message(QStringLiteral("Erreur: ") + texteErreur(ex), theme::kRougeErreur);
  }
}

// This function and the next are not coroutines: they hand back the task of `listeSimple`, with
// `false` for every customer and `true` for those with a debt.
QCoro::Task<> RapportsGestionClients::_openClientsList(QString idSuc) { return listeSimple(idSuc, false); }
QCoro::Task<> RapportsGestionClients::_openClientsList1(QString idSuc) { return listeSimple(idSuc, true); }

// The outer optional is empty when the dialog was cancelled or there is no screen. The inner ones
// are empty when a date was left unset although the dialog was confirmed, so a caller has two
// levels to test.
QCoro::Task<std::optional<std::pair<std::optional<QDate>, std::optional<QDate>>>>
RapportsGestionClients::choisirPlageDates() {
  if (!_ecran) co_return std::nullopt;
  QPointer<QDialog> d = new QDialog(_ecran->window());
  QVBoxLayout* l = rapportsGestionClients::dialogue(d, QStringLiteral("selectionPeriode"),
                                                    QStringLiteral("Sélectionnez une période"));
  // These values outlive the dialog and its fields, which is what lets them be read after it has
  // closed.
  auto debut = std::make_shared<std::optional<QDate>>(), fin = std::make_shared<std::optional<QDate>>();
  const QDate min(2020, 1, 1), max(3100, 1, 1);
  auto* cd = rapportsGestionClients::champDate(d, QStringLiteral("dateDebut"),
                                               QStringLiteral("Date de début"), debut, min, max);
  auto* cf = rapportsGestionClients::champDate(d, QStringLiteral("dateFin"), QStringLiteral("Date de fin"),
                                               fin, min, max);
  l->addWidget(cd);
  l->addWidget(cf);
  QPushButton* valider =
      rapportsGestionClients::pied(d, l, QStringLiteral("Valider"), QStringLiteral("valider"));
  // Accepts without looking at the dates; `choisirMenuEcran` does nothing further if one of them
  // is missing.
  QObject::connect(valider, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, cd);
  clavier::actionPrincipale(d, valider);
  const int code = co_await dialogueDate::attendre(d);
  // Cancelling and closing the window both end here, since neither gives `Accepted`.
  if (code != QDialog::Accepted) co_return std::nullopt;
  co_return std::make_pair(*debut, *fin);
}

// Builds the list of customers to deliver between the two dates. It works on the customers the
// screen has loaded, so neither the database nor the server is asked and no busy mark is needed.
QCoro::Task<> RapportsGestionClients::_openSalesReport(QDate debut, QDate fin, QString idSuc) {
  try {
    const rc::Liste l = rc::clientsALivrer(rapportsGestionClients::entete(_sucLabel(idSuc)),
                                           _clientsForReport(idSuc), debut, fin);
    if (!l.message.isEmpty()) {
      message(l.message, theme::kOrangeAvertissement);
      co_return;
    }
    co_await _showPdfOptions(l.pdf, l.nomFichier);
  } catch (const std::exception& e) {
    message(QStringLiteral("Erreur: ") + texteErreur(e), theme::kRougeErreur);
  }
}

// The last step shared by the reports: write the PDF to a working file, then offer it to the user.
// It reports a failed write by throwing, so callers await it inside a `try`.
QCoro::Task<> RapportsGestionClients::_showPdfOptions(QByteArray pdf, QString nomFichier) {
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, nomFichier);
  // An empty path is how the writer signals failure. Stopping here avoids offering a file that
  // does not exist.
  if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Le fichier PDF n'a pas pu être écrit."));
  co_await rapportGenere::proposer(_ecran.data(), copie, nomFichier);
}

// ---- turnover by customer ----

void RapportsGestionClients::_openCaReportDialog(const QString& idSuc) {
  if (!_ecran) return;
  // `_generateCaReport` takes no arguments: it finds the branch here and the period in `debutCA`
  // and `finCA`. All three must be set before it is launched.
  _sucCA = idSuc;
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> d = fc::feuille(_ecran, QStringLiteral("rapportCA"), &corps);
  QWidget* porteur = corps->parentWidget();
  corps->addWidget(
      libelle::enveloppe(QStringLiteral("Rapport Chiffre d'Affaire par Client"), porteur, "titre"));
  auto* puce = libelle::enveloppe(QStringLiteral("🏪  Succursale: ") + _sucLabel(idSuc), porteur, "puce");
  puce->setObjectName(QStringLiteral("succursaleCA"));
  corps->addWidget(puce, 0, Qt::AlignLeft);
  // The sheet starts from the period used last. Its callbacks copy each new date back to the
  // members at once, so the period is remembered even if the sheet is closed without generating.
  auto debut = std::make_shared<std::optional<QDate>>(debutCA),
       fin = std::make_shared<std::optional<QDate>>(finCA);
  QPointer<RapportsGestionClients> self(this);
  QPushButton* generer = rapportsGestionClients::periodeEtGenerer(
      porteur, corps, debut, fin,
      [self, debut] {
        if (self) self->debutCA = *debut;
      },
      [self, fin] {
        if (self) self->finCA = *fin;
      });
  QObject::connect(generer, &QPushButton::clicked, d, [self, d] {
    // The sheet closes before the report starts, because the report later opens its own dialog for
    // the percentage. A missing date is therefore reported on the screen, not in the sheet.
    d->close();
    if (self) lancerTache(self->_generateCaReport(), QStringLiteral("Rapport CA"));
  });
  clavier::premierFocus(d, generer);
  clavier::actionPrincipale(d, generer);
  fc::montrer(d, _ecran);
}

// Two results must not be confused: no value means cancelled and stops the report, while 0 means
// the field was left blank and the report goes on without a reward.
QCoro::Task<std::optional<double>> RapportsGestionClients::_promptRemisePct(QString devise, double taux) {
  if (!_ecran) co_return std::nullopt;
  QPointer<QDialog> d = new QDialog(_ecran->window());
  d->setMinimumWidth(400);
  QVBoxLayout* l =
      rapportsGestionClients::dialogue(d, QStringLiteral("remisePct"), QStringLiteral("Remise / récompense"));
  auto* texte = libelle::enveloppe(
      QStringLiteral("Le CA de chaque client est converti en ") + devise + QStringLiteral(" (taux ") +
          montants::formatQuantiteFr(taux) +
          QStringLiteral("), puis on applique le % ci-dessous pour calculer sa récompense."),
      d);
  texte->setObjectName(QStringLiteral("texteRemise"));
  l->addWidget(texte);
  l->addWidget(libelle::enveloppe(QStringLiteral("Pourcentage"), d));
  auto* ligne = new QHBoxLayout;
  auto* champ = new QLineEdit(d);
  champ->setObjectName(QStringLiteral("pourcentage"));
  champ->setAccessibleName(QStringLiteral("Pourcentage"));
  champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The last percentage is offered again; at 0 the field stays blank, which itself counts as 0.
  if (pourcentageCA > 0) {
    QString t = QString::number(pourcentageCA, 'g', 15);
    // Gives a whole number a decimal part: 5 is written "5" and becomes "5.0", while 2.5 stays
    // "2.5". A text in exponent form is left alone, since ".0" after the exponent would no longer
    // be a number.
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
    champ->setText(t);
  }
  ligne->addWidget(champ, 1);
  ligne->addWidget(libelle::enveloppe(QStringLiteral("%"), d));
  l->addLayout(ligne);
  QPushButton* generer =
      rapportsGestionClients::pied(d, l, QStringLiteral("Générer"), QStringLiteral("generer"));
  // Holds the answer outside the dialog, so it can be read once the dialog and its field are gone.
  auto valeur = std::make_shared<double>(0);
  QObject::connect(generer, &QPushButton::clicked, d, [d, champ, valeur] {
    const QString t = champ->text().trimmed();
    if (t.isEmpty()) {
      *valeur = 0;
      d->accept();
      return;
    }
    // A comma reads as the decimal point; text that is no number is refused, not taken as 0.
    const auto v = lecteurNombre::lire(t);
    if (!v) {
      // The dialog stays open with the error on the field, so the user can correct the text
      // instead of starting again.
      erreurChamp::montrer(champ, lecteurNombre::messageInvalide());
      return;
    }
    *valeur = *v;
    d->accept();
  });
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, generer);
  const int code = co_await dialogueDate::attendre(d);
  if (code != QDialog::Accepted) co_return std::nullopt;
  co_return *valeur;
}

// Reads the turnover lines, groups them by customer, asks for the percentage, applies it and
// produces the PDF. The grouping comes before the question so that nobody is asked for a
// percentage on an empty report.
QCoro::Task<> RapportsGestionClients::_generateCaReport() {
  QPointer<RapportsGestionClients> self(this);
  // Tested before the screen is marked busy, so this return has nothing to undo; it also protects
  // the dereferences of the two dates below.
  if (!debutCA || !finCA) {
    message(QStringLiteral("Veuillez sélectionner une période."), theme::kOrangeAvertissement);
    co_return;
  }
  if (_ecran) _lien.occuper(true);
  const QString debut = debutCA->toString(Qt::ISODate), fin = finCA->toString(Qt::ISODate);
  // This currency has two uses: it is assumed for lines that carry none, and it is the one each
  // customer's total is converted to.
  const QString defaut = PreferencesStore::instance().texte(QStringLiteral("devise"), QStringLiteral("FC"));
  try {
    QList<rc::LigneSource> sources;
    if (enLigne()) {
      auto envoi = ServeurClient::instance().postFormulaire(
          QStringLiteral("/meruva/mob/api_ca_clients.php"),
          {{QStringLiteral("action"), QStringLiteral("get_ca_report")},
           {QStringLiteral("idm"), pref("idm")},
           {QStringLiteral("id_suc"), _sucCA},
           {QStringLiteral("date_debut"), debut},
           {QStringLiteral("date_fin"), fin}},
          20000);
      ReponseServeur rep = co_await std::move(envoi);
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      // A refusal by the server ends the report with its message. Treated as an empty answer, it
      // would look like a period without sales.
      if (!serveur::status(rep.json)) throw ErreurMeruva(serveur::message(rep.json));
      sources = rc::sourcesEnLigne(rapportsGestionClients::lignesDonnees(rep), defaut);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      sources = rc::sourcesLocales(*db, pref("idm"), _sucCA, debut, fin, defaut);
    }
    if (!self) co_return;
    rc::RapportCA rapport = rc::grouper(sources, defaut);
    if (rapport.lignes.isEmpty()) {
      // The busy mark is cleared by hand because this return skips the last line of the function.
      if (_ecran) _lien.occuper(false);
      message(QStringLiteral("Aucun résultat pour cette période."));
      co_return;
    }
    // Read once, so the rate shown in the question, the one used for the conversion and the one
    // printed in the heading are the same, even if the preference changes while the dialog is
    // open.
    const double taux = tauxChange::preference();
    // The work is over for now: the mark must go before the dialog asks the user for input.
    if (_ecran) _lien.occuper(false);
    // If the user has moved to another screen during the read, the report stops here instead of
    // opening a dialog over it.
    if (!_ecran || !_ecran->isVisible()) co_return;
    const auto pct = co_await _promptRemisePct(defaut, taux);
    if (!self || !pct) co_return;
    // Kept for as long as this object lives, so that the next report proposes the same percentage.
    pourcentageCA = *pct;
    // Changes `rapport` in place, so it has to come before `cadreCA`, which lays out the same
    // object.
    rc::appliquerRemise(rapport, *pct, defaut, taux);
    const auto& p = PreferencesStore::instance();
    // The values are matched to the fields of `EnteteCA` by position. The first seven are all
    // texts, so swapping two of them would compile and print, for instance, the address in place
    // of the telephone.
    rc::EnteteCA e{p.texte(QStringLiteral("entreprise")),
                   preference::nomSuccursale(),
                   p.texte(QStringLiteral("adresse")),
                   p.texte(QStringLiteral("telephone")),
                   p.texte(QStringLiteral("nom")),
                   _sucLabel(_sucCA),
                   defaut,
                   *debutCA,
                   *finCA,
                   horloge::maintenant(),
                   *pct,
                   taux};
    const QByteArray pdf = rc::produire(rc::cadreCA(e, rapport));
    if (!_ecran || !_ecran->isVisible()) co_return;
    co_await _showPdfOptions(pdf, QStringLiteral("rapportCA"));
  } catch (const std::exception& ex) {
    if (!self) co_return;
    message(QStringLiteral("Erreur rapport CA: ") + texteErreur(ex), theme::kRougeErreur);
  }
  // Reached at the normal end and after a reported error. Clearing a mark that is already cleared
  // on the normal path is harmless to the flow, and after an error it is what frees the screen.
  if (self && _ecran) _lien.occuper(false);
}

// ---- loyalty ----

QCoro::Task<Rows> RapportsGestionClients::_fetchFideliteRecords(QString client, QString type,
                                                                std::optional<QDate> debut,
                                                                std::optional<QDate> fin) {
  // A missing bound becomes a far one, so that the request and the query have two dates in every
  // case: with none given, the range is 2000-01-01 to 2099-12-31.
  const QString d = debut ? debut->toString(Qt::ISODate) : QStringLiteral("2000-01-01");
  const QString f = fin ? fin->toString(Qt::ISODate) : QStringLiteral("2099-12-31");
  if (enLigne()) {
    auto envoi = rapportsGestionClients::fidelite(QStringLiteral("get_historique_client"),
                                                  {{QStringLiteral("client"), client},
                                                   {QStringLiteral("type"), type},
                                                   {QStringLiteral("date_debut"), d},
                                                   {QStringLiteral("date_fin"), f}},
                                                  12000);
    ReponseServeur rep = co_await std::move(envoi);
    Rows rows;
    if (rep.lireJson() && serveur::status(rep.json))
      for (const QJsonValue& v : rapportsGestionClients::lignesDonnees(rep))
        rows.append(v.toObject().toVariantMap());
    co_return rows;
  }
  // The local read is limited to the firm and the connected branch, as is the request to the
  // server above.
  Executor* db = co_await DatabaseService::instance().database();
  co_return rc::lignesFidelite(*db, pref("idm"), pref("idsuc"), client, type, d, f);
}

// Returns `true` only when the record was really removed, and reports success or failure itself.
// The history sheet relies on this to decide whether the line may leave its list.
QCoro::Task<bool> RapportsGestionClients::_deleteFideliteRecord(qint64 id) {
  QPointer<RapportsGestionClients> self(this);
  try {
    if (enLigne()) {
      auto envoi = rapportsGestionClients::fidelite(QStringLiteral("delete_fidelite"),
                                                    {{QStringLiteral("id"), QString::number(id)}}, 12000);
      ReponseServeur rep = co_await std::move(envoi);
      // Only a confirmed cancellation counts: a refusal is not a success.
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      if (!serveur::status(rep.json)) throw ErreurMeruva(serveur::message(rep.json));
    } else {
      // Awaited so that the database is open before the service is used directly; the returned
      // pointer is not needed because the transaction supplies its own executor.
      co_await DatabaseService::instance().database();
      const int n = DatabaseService::instance().transaction(
          [&](Executor& t) { return fideliteLocale::supprimerLigne(t, id); });
      // Deleting nothing raises no error by itself. It is turned into one here, so that an unknown
      // id ends as `false` and not as a success.
      if (n == 0) throw ErreurMeruva(QStringLiteral("enregistrement introuvable"));
    }
    Avis::succes(QStringLiteral("Enregistrement supprimé."));
    co_return true;
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur suppression: ") + texteErreur(e), theme::kRougeErreur);
  }
  co_return false;
}

namespace {

// The loyalty history of one customer: summary, period chips, the two tabs and their PDF.
class HistoriqueFideliteFeuille : public QObject {
 public:
  HistoriqueFideliteFeuille(RapportsGestionClients* rapports, QWidget* ecran, Row client)
      : QObject(nullptr), _rapports(rapports), _ecran(ecran), _client(std::move(client)) {
    _nom = enTexte::champ(_client, "client");
    // The rule is read once for the life of the sheet, so each balance shown in it is valued in
    // the same way.
    _reglages = rc::ReglagesFidelite::lire();
    QVBoxLayout* corps = nullptr;
    _feuille = fc::feuille(ecran, QStringLiteral("historiqueFidelite"), &corps);
    // Created without a parent because the dialog does not exist yet. From here on the dialog owns
    // this object and deletes it with itself, so nobody else has to keep or free it.
    setParent(_feuille);
    QWidget* p = corps->parentWidget();
    auto* entete = new QHBoxLayout;
    auto* avatar =
        libelle::enveloppe(_nom.isEmpty() ? QStringLiteral("?") : _nom.left(1).toUpper(), p, "avatar");
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    entete->addWidget(avatar);
    auto* ident = new QVBoxLayout;
    auto* nom = libelle::enveloppe(_nom, p, "titre");
    ident->addWidget(nom);
    if (!enTexte::champ(_client, "tel").isEmpty())
      ident->addWidget(libelle::enveloppe(enTexte::champ(_client, "tel"), p, "petit"));
    entete->addLayout(ident, 1);
    entete->addWidget(libelle::enveloppe(QStringLiteral("Historique Fidélité"), p, "discret"));
    corps->addLayout(entete);

    auto* resume = carte::cadre(p);
    auto* lr = new QGridLayout(resume);
    const char* titres[] = {"Cumulés", "Utilisés", "Solde", "Équiv."};
    const char* noms[] = {"cumules", "utilises", "solde", "equivalent"};
    // The titles, the object names and `_chiffres` share one index: 0 gathered, 1 used, 2 balance,
    // 3 worth. `afficher` writes by the same numbers, so a new figure must keep the order.
    for (int i = 0; i < 4; ++i) {
      lr->addWidget(libelle::enveloppe(QString::fromUtf8(titres[i]), resume, "petit"), 0, i, Qt::AlignCenter);
      _chiffres[i] = libelle::enveloppe(QString(), resume, "montant");
      _chiffres[i]->setObjectName(QString::fromLatin1(noms[i]));
      _chiffres[i]->setAlignment(Qt::AlignCenter);
      lr->addWidget(_chiffres[i], 1, i, Qt::AlignCenter);
    }
    corps->addWidget(resume);

    auto* puces = new QHBoxLayout;
    // The first four keys are those `rc::periodeFiltre` understands. "periode" is not one of them
    // and is handled by `_applyFilter`, which asks for the dates.
    const QList<QPair<QString, QString>> cles{{QStringLiteral("today"), QStringLiteral("Auj.")},
                                              {QStringLiteral("semaine"), QStringLiteral("Semaine")},
                                              {QStringLiteral("mois"), QStringLiteral("Mois")},
                                              {QStringLiteral("annee"), QStringLiteral("Année")},
                                              {QStringLiteral("periode"), QStringLiteral("Période")}};
    for (const auto& [cle, texte] : cles) {
      auto* b = bouton::simple(texte, p, "puce", QStringLiteral("puce_") + cle);
      b->setCheckable(true);
      // The key is copied under a new name because a structured binding cannot be captured
      // directly before C++20, and the handler needs its own copy after the loop.
      QObject::connect(b, &QPushButton::clicked, this,
                       [this, c = cle] { lancerTache(_applyFilter(c), QStringLiteral("Fidélité")); });
      _puces.insert(cle, b);
      puces->addWidget(b);
    }
    puces->addStretch(1);
    corps->addLayout(puces);

    _onglets = new QTabWidget(p);
    _onglets->setObjectName(QStringLiteral("onglets"));
    // Index 0 is points gathered ("Entree") and index 1 points used ("Sortie"), here and in
    // `_listes`, `_affiches` and `_exportPdf`. The tabs have no title yet; `afficher` sets it with
    // the count.
    for (int i = 0; i < 2; ++i) {
      auto* page = new QWidget(_onglets);
      _pages[i] = new QVBoxLayout(page);
      _onglets->addTab(page, QString());
    }
    corps->addWidget(_onglets, 1);
    // Nine tenths of the window: 800 gives 720. The multiplication must come first, since `9 / 10`
    // alone is 0 in integers.
    _feuille->setMinimumHeight(ecran->window()->height() * 9 / 10);
    fc::montrer(_feuille, ecran);
    lancerTache(_applyFilter(QStringLiteral("mois")), QStringLiteral("Fidélité"));
  }

  // Loads the records of one period and shows them. It can wait on the date dialog and on two
  // reads, and the sheet may be closed during any of them, hence the repeated tests of `self`.
  QCoro::Task<> _applyFilter(QString cle) {
    QPointer<HistoriqueFideliteFeuille> self(this);
    // The chips are made exclusive by hand. `setChecked` does not emit `clicked`, so this does not
    // start the filter again.
    for (auto it = _puces.begin(); it != _puces.end(); ++it) it.value()->setChecked(it.key() == cle);
    // Set before `afficher` so that both tabs are redrawn with the waiting ring while the records
    // are read.
    _chargement = true;
    afficher();
    std::optional<QDate> debut, fin;
    if (cle == QLatin1String("periode")) {
      const auto periode = co_await dialogueDate::choisirPeriode(_feuille, QStringLiteral("Valider"),
                                                                 QDate(2020, 1, 1), QDate(2100, 1, 1));
      if (!self) co_return;
      // Cancelling ends the waiting state and shows the lists loaded before; the stored dates have
      // not been touched.
      if (!periode) {
        _chargement = false;
        afficher();
        co_return;
      }
      debut = periode->first;
      fin = periode->second;
    } else {
      const auto p = rc::periodeFiltre(cle, horloge::maintenant().date());
      debut = p.first;
      fin = p.second;
    }
    // Kept for `_exportPdf`, which prints this period above the rows.
    _debut = debut;
    _fin = fin;
    if (!_rapports) co_return;
    Rows entrees, sorties;
    try {
      entrees = co_await _rapports->_fetchFideliteRecords(_nom, QStringLiteral("Entree"), debut, fin);
      if (!self || !_rapports) co_return;
      sorties = co_await _rapports->_fetchFideliteRecords(_nom, QStringLiteral("Sortie"), debut, fin);
    } catch (const std::exception& e) {
      if (self && _ecran)
        BarreMessage::montrer(_ecran, QStringLiteral("Erreur: ") + texteErreur(e), 4000, theme::kRougeErreur);
    }
    // Also reached after a failed read, because the handler does not return. The lines below must
    // run then too, or the waiting ring would stay.
    if (!self) co_return;
    _listes[0] = entrees;
    _listes[1] = sorties;
    _affiches[0] = entrees;
    _affiches[1] = sorties;
    _chargement = false;
    afficher();
  }

  // Recomputes the four figures and the tab titles from `_listes`, then redraws both pages. A
  // `point` that cannot be read counts as 0.
  void afficher() {
    double cumul = 0, utilise = 0;
    for (const Row& r : _listes[0])
      cumul += lecteurNombre::valeur(r.value(QStringLiteral("point"))).value_or(0);
    for (const Row& r : _listes[1])
      utilise += lecteurNombre::valeur(r.value(QStringLiteral("point"))).value_or(0);
    // The balance never goes below zero: 30 points gathered and 45 used in the period give 0, not
    // -15, and the worth below is computed from that 0.
    const double solde = std::max(0.0, cumul - utilise);
    _chiffres[0]->setText(montants::formatFr(cumul));
    _chiffres[1]->setText(montants::formatFr(utilise));
    _chiffres[2]->setText(montants::formatFr(solde));
    _chiffres[3]->setText(montants::formatFr(rc::computeEquiv(solde, _reglages)) + QLatin1Char('\n') +
                          _reglages.devise);
    _onglets->setTabText(0,
                         QStringLiteral("Cumul (") + QString::number(_listes[0].size()) + QLatin1Char(')'));
    _onglets->setTabText(
        1, QStringLiteral("Utilisation (") + QString::number(_listes[1].size()) + QLatin1Char(')'));
    for (int i = 0; i < 2; ++i) remplir(i);
  }

  // Rebuilds one page from nothing instead of updating its rows, so it can be called after any
  // change of `_affiches` or `_chargement`.
  void remplir(int i) {
    QVBoxLayout* l = _pages[i];
    // Must come first, otherwise the rows of the previous display would remain above the new ones.
    disposition::vider(l);
    QWidget* page = l->parentWidget();
    // During a load the page has only the ring. Without the PDF button or the rows, nothing can be
    // exported or deleted from it until the new records arrive.
    if (_chargement) {
      l->addWidget(new Anneau(28, page), 0, Qt::AlignCenter);
      return;
    }
    auto* pdf = bouton::simple(QStringLiteral("PDF"), page, "secondaire", QStringLiteral("pdf"));
    QObject::connect(pdf, &QPushButton::clicked, this,
                     [this, i] { lancerTache(_exportPdf(i), QStringLiteral("PDF fidélité")); });
    l->addWidget(pdf, 0, Qt::AlignRight);
    if (_affiches[i].isEmpty()) {
      auto* vide = libelle::enveloppe(QStringLiteral("📥\nAucun enregistrement"), page, "discret");
      vide->setObjectName(QStringLiteral("aucunEnregistrement"));
      vide->setAlignment(Qt::AlignCenter);
      l->addWidget(vide);
    }
    // Only an Admin gets the delete button on the lines; for other roles the list is for reading.
    const bool admin = PreferencesStore::instance().texte(QStringLiteral("role")) == QLatin1String("Admin");
    for (const Row& r : _affiches[i]) {
      auto* ligne = carte::cadre(page, QStringLiteral("ligneFidelite"));
      auto* h = new QHBoxLayout(ligne);
      h->addWidget(libelle::enveloppe(i == 0 ? QStringLiteral("⊕") : QStringLiteral("⊖"), ligne,
                                      i == 0 ? "info" : "attention"));
      auto* v = new QVBoxLayout;
      v->addWidget(libelle::enveloppe(
          montants::formatFr(lecteurNombre::valeur(r.value(QStringLiteral("point"))).value_or(0)) +
              QStringLiteral(" pts"),
          ligne, "gras"));
      QString sous = enTexte::champ(r, "date_operation");
      const QString facture = enTexte::champ(r, "facture");
      // "inconnu" stands in the data for an absent invoice number, so it is left out just like an
      // empty one.
      if (!facture.isEmpty() && facture != QLatin1String("inconnu"))
        sous += QStringLiteral("\nFacture: ") + facture;
      v->addWidget(libelle::enveloppe(sous, ligne, "petit"));
      h->addLayout(v, 1);
      if (admin) {
        auto* supprimer =
            bouton::simple(QStringLiteral("🗑"), ligne, "danger", QStringLiteral("supprimer"));
        supprimer->setAccessibleName(QStringLiteral("Supprimer"));
        // `r` is copied into the handler: the loop's reference would be dead by the time of the
        // click, and the list itself may have been replaced by then.
        QObject::connect(supprimer, &QPushButton::clicked, this, [this, i, r] {
          lancerTache(annuler(i, r), QStringLiteral("Suppression fidélité"));
        });
        h->addWidget(supprimer);
      }
      l->addWidget(ligne);
    }
    l->addStretch(1);
  }

  QCoro::Task<> annuler(int i, Row r) {
    QPointer<HistoriqueFideliteFeuille> self(this);
    if (!_rapports) co_return;
    const qint64 id = qint64(lecteurNombre::valeur(r.value(QStringLiteral("id"))).value_or(0));
    const bool ok = co_await _rapports->_deleteFideliteRecord(id);
    // A line whose cancellation failed stays listed.
    if (!self || !ok) co_return;
    // The line is looked up again by its id, not by a position noted before the wait, because a
    // change of period may have replaced the list while the deletion was under way.
    _affiches[i].removeIf(
        [&](const Row& x) { return x.value(QStringLiteral("id")) == r.value(QStringLiteral("id")); });
    // Only this tab is redrawn; the other one is not concerned by the deletion.
    remplir(i);
  }

  // Exports the rows currently listed in one tab, with the period they were loaded for, so the
  // document matches what the user sees there.
  QCoro::Task<> _exportPdf(int i) {
    if (_affiches[i].isEmpty()) {
      if (_ecran) BarreMessage::montrer(_ecran, QStringLiteral("Aucune donnée à exporter."), 4000);
      co_return;
    }
    const auto& p = PreferencesStore::instance();
    try {
      const QByteArray pdf = rc::produire(rc::cadreFideliteClient(
          p.texte(QStringLiteral("entreprise")), preference::nomSuccursale(), p.texte(QStringLiteral("nom")),
          _nom, i == 0 ? QStringLiteral("Entree") : QStringLiteral("Sortie"), _affiches[i], _debut, _fin,
          horloge::maintenant()));
      // The document exists by now, but the reports object offers it, so that object must still be
      // there.
      if (_rapports) co_await _rapports->_showPdfOptions(pdf, QStringLiteral("fidelite_") + _nom);
    } catch (const std::exception& e) {
      if (_ecran)
        BarreMessage::montrer(_ecran, QStringLiteral("Erreur: ") + texteErreur(e), 4000, theme::kRougeErreur);
    }
  }

 private:
  QPointer<RapportsGestionClients> _rapports;
  QPointer<QWidget> _ecran;
  Row _client;
  QString _nom;
  rc::ReglagesFidelite _reglages;
  // A plain pointer is enough: the dialog is the parent of this object and so cannot be deleted
  // before it.
  QDialog* _feuille = nullptr;
  QLabel* _chiffres[4] = {};
  QHash<QString, QPushButton*> _puces;
  QTabWidget* _onglets = nullptr;
  QVBoxLayout* _pages[2] = {};
  // `_listes` feeds the figures and the counts of the tabs, `_affiches` the rows and the PDF. Both
  // are filled together at the end of a load, gathered points at 0 and used points at 1.
  Rows _listes[2], _affiches[2];
  std::optional<QDate> _debut, _fin;
  bool _chargement = false;
};

}  // namespace

void RapportsGestionClients::_showHistoriqueFidelite(const Row& r) {
  // The result of `new` is not kept because the constructor shows the sheet and makes the object a
  // child of its dialog.
  if (_ecran) new HistoriqueFideliteFeuille(this, _ecran, r);
}

void RapportsGestionClients::_openRapportFideliteDialog() {
  if (!_ecran) return;
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> d = fc::feuille(_ecran, QStringLiteral("rapportFidelite"), &corps);
  QWidget* porteur = corps->parentWidget();
  corps->addWidget(libelle::enveloppe(QStringLiteral("Rapport Fidélité Clients"), porteur, "titre"));
  corps->addWidget(libelle::enveloppe(QStringLiteral("Sélectionnez une période"), porteur, "discret"));
  // The period starts empty each time and is not remembered, unlike that of the turnover report.
  auto debut = std::make_shared<std::optional<QDate>>(), fin = std::make_shared<std::optional<QDate>>();
  QPushButton* generer = rapportsGestionClients::periodeEtGenerer(porteur, corps, debut, fin);
  QPointer<RapportsGestionClients> self(this);
  QObject::connect(generer, &QPushButton::clicked, d, [self, d, debut, fin] {
    if (!self) return;
    // Checked while the sheet is still open, so the user can add the missing date without starting
    // again. It also makes the double dereference below valid.
    if (!*debut || !*fin) {
      self->message(QStringLiteral("Veuillez sélectionner une période."), theme::kOrangeAvertissement);
      return;
    }
    d->close();
    lancerTache(self->_generateRapportFideliteGlobal(**debut, **fin), QStringLiteral("Rapport fidélité"));
  });
  clavier::premierFocus(d, generer);
  clavier::actionPrincipale(d, generer);
  fc::montrer(d, _ecran);
}

// Reads the points of all customers for the period, gathers them by name and produces one PDF. The
// two dates come by value, so the sheet they were chosen in may already be gone.
QCoro::Task<> RapportsGestionClients::_generateRapportFideliteGlobal(QDate debut, QDate fin) {
  QPointer<RapportsGestionClients> self(this);
  if (_ecran) _lien.occuper(true);
  const QString d = debut.toString(Qt::ISODate), f = fin.toString(Qt::ISODate);
  try {
    Rows rows;
    if (enLigne()) {
      auto envoi = rapportsGestionClients::fidelite(
          QStringLiteral("get_rapport_fidelite"),
          {{QStringLiteral("date_debut"), d}, {QStringLiteral("date_fin"), f}}, 20000);
      ReponseServeur rep = co_await std::move(envoi);
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      if (!serveur::status(rep.json)) throw ErreurMeruva(serveur::message(rep.json));
      for (const QJsonValue& v : rapportsGestionClients::lignesDonnees(rep)) {
        Row l = v.toObject().toVariantMap();
        // Rows from the server pass this check on their two point columns before they count; rows
        // from the local query are taken as they are.
        nombresRecus::exigerLigne(l, {QStringLiteral("pts_cumul"), QStringLiteral("pts_utilise")});
        rows.append(l);
      }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      rows = rc::rapportFideliteLocal(*db, pref("idm"), pref("idsuc"), d, f);
    }
    if (!self) co_return;
    if (rows.isEmpty()) {
      message(QStringLiteral("Aucune donnée fidélité pour cette période."));
    } else {
      // One reading serves both the worth of each balance and the currency printed with it, so the
      // two cannot disagree.
      const rc::ReglagesFidelite reglages = rc::ReglagesFidelite::lire();
      const auto lignes = rc::grouperFidelite(rows, reglages);
      const QByteArray pdf =
          rc::produire(rc::cadreFideliteGlobal(pref("entreprise"), preference::nomSuccursale(), pref("nom"),
                                               lignes, debut, fin, reglages.devise, horloge::maintenant()));
      // The data is ready, so the screen is freed before the user is asked what to do with the
      // PDF.
      if (_ecran) _lien.occuper(false);
      co_await _showPdfOptions(pdf, QStringLiteral("rapportFidelite"));
    }
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur rapport fidélité: ") + texteErreur(e), theme::kRougeErreur);
  }
  // Frees the screen on the paths that did not do so above: an empty result and a reported error.
  if (self && _ecran) _lien.occuper(false);
}

// ---- subscriptions ----

void RapportsGestionClients::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kLivechat);
  } catch (const std::exception&) {
    // A machine without sound pays all the same.
  }
}

// Builds the subscription form. The object names given to the fields act as a contract:
// `_showFormules` fills the fields and the save handler reads them by these names, and both use
// the result of `findChild` without testing it, so a name must be changed everywhere at once.
void RapportsGestionClients::_showSouscrireClientModal(const QString& client, const QString& tel,
                                                       const QString& iu) {
  if (!_ecran) return;
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> d = fc::feuille(_ecran, QStringLiteral("souscrireClient"), &corps);
  QWidget* p = corps->parentWidget();
  corps->addWidget(libelle::enveloppe(QStringLiteral("Souscrire un client"), p, "titre"));
  corps->addWidget(libelle::enveloppe(client + QStringLiteral(" - ") + tel, p, "discret"));
  auto* formule = fc::champ(p, corps, QStringLiteral("Formule"), QStringLiteral("formule"));
  formule->setReadOnly(true);
  formule->setPlaceholderText(QStringLiteral("▾"));
  auto* iuF = fc::champ(p, corps, QStringLiteral("IU"), QStringLiteral("iuFormule"));
  iuF->setReadOnly(true);
  // Stays editable, unlike the other values taken from the formula, so the price that the formula
  // proposes can be adjusted before saving.
  fc::champ(p, corps, QStringLiteral("Montant"), QStringLiteral("montant"));
  fc::champ(p, corps, QStringLiteral("Devise"), QStringLiteral("devise"))->setReadOnly(true);
  fc::champ(p, corps, QStringLiteral("Fréquence"), QStringLiteral("frequence"))->setReadOnly(true);
  auto date = std::make_shared<std::optional<QDate>>();
  corps->addWidget(libelle::enveloppe(QStringLiteral("Date premier paiement"), p));
  corps->addWidget(rapportsGestionClients::champDate(p, QStringLiteral("datePremier"),
                                                     QStringLiteral("Date premier paiement"), date,
                                                     QDate(2000, 1, 1), QDate(2101, 1, 1)));
  auto* fois = fc::champ(p, corps, QStringLiteral("Nombre de fois"), QStringLiteral("nombreFois"));
  fois->setInputMethodHints(Qt::ImhDigitsOnly);
  auto* choisir =
      bouton::simple(QStringLiteral("Choisir une formule ▾"), p, "lien", QStringLiteral("choisirFormule"));
  // Created after the other fields, the button is inserted just below the formula field; adding it
  // at the end would put it under the number of payments.
  corps->insertWidget(corps->indexOf(formule) + 1, choisir);
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer la souscription"), p, "primaire",
                                     QStringLiteral("enregistrer"), 44);
  corps->addWidget(enregistrer);
  QPointer<RapportsGestionClients> self(this);
  QPointer<QWidget> porteur(p);
  QObject::connect(choisir, &QPushButton::clicked, d, [self, d, porteur] {
    if (self) lancerTache(self->_showFormules(d, porteur), QStringLiteral("Formules"));
  });
  // `p` may be a plain pointer because `d` is the context of the connection: once the dialog is
  // gone, this handler is no longer called.
  QObject::connect(enregistrer, &QPushButton::clicked, d, [self, d, p, date, iu] {
    if (!self) return;
    const auto texte = [p](const char* nom) {
      return p->findChild<QLineEdit*>(QString::fromLatin1(nom))->text();
    };
    // Filled by position, and the values are texts, so the compiler would not notice two of them
    // exchanged. An unset date is passed as an empty text, which `_enregistrerSouscription`
    // refuses.
    const abonnementsClients::Souscription sc{iu,
                                              texte("formule"),
                                              texte("iuFormule"),
                                              texte("montant"),
                                              texte("devise"),
                                              texte("frequence"),
                                              *date ? (*date)->toString(Qt::ISODate) : QString(),
                                              texte("nombreFois")};
    lancerTache(self->_enregistrerSouscription(d, sc), QStringLiteral("Souscription"));
  });
  clavier::premierFocus(d, choisir);
  clavier::actionPrincipale(d, enregistrer);
  fc::montrer(d, _ecran);
}

// Offers the formulas of the connected branch and copies the chosen one into the subscription
// sheet. The formulas come from the local database in both modes.
QCoro::Task<> RapportsGestionClients::_showFormules(QPointer<QDialog> feuille, QPointer<QWidget> porteur) {
  Rows formules;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    formules = abonnementsClients::formules(*db, pref("idm"), pref("idsuc"));
  } catch (const std::exception& e) {
    message(QStringLiteral("Erreur: ") + texteErreur(e), theme::kRougeErreur);
    co_return;
  }
  // The form may have been closed while the formulas were being read; there would then be nothing
  // to fill.
  if (!_ecran || !feuille || !porteur) co_return;
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> d = fc::feuille(_ecran, QStringLiteral("choixFormule"), &corps);
  QWidget* p = corps->parentWidget();
  corps->addWidget(libelle::enveloppe(QStringLiteral("Choisir une formule"), p, "titre"));
  for (int i = 0; i < formules.size(); ++i) {
    const Row f = formules[i];
    // A formula without a currency is shown, and then saved, in FCFA. The value is computed once
    // so that the button and the form agree.
    const QString devise = enTexte::champ(f, "devise").isNull() || f.value(QStringLiteral("devise")).isNull()
                               ? QStringLiteral("FCFA")
                               : enTexte::champ(f, "devise");
    auto* b = new QPushButton(enTexte::champ(f, "description") + QLatin1Char('\n') +
                                  montants::formatMontant(lecteurNombre::champ(f, "prix"), devise) +
                                  QStringLiteral(" - ") + enTexte::champ(f, "frequence"),
                              p);
    b->setObjectName(QStringLiteral("formule_") + QString::number(i));
    b->setProperty("role", "ligne");
    b->setMinimumHeight(52);
    QObject::connect(b, &QPushButton::clicked, d, [d, porteur, f, devise] {
      d->close();
      // The list closes first, then the form is tested again, since it can disappear while the
      // list is open.
      if (!porteur) return;
      const auto poser = [&](const char* nom, const QString& v) {
        porteur->findChild<QLineEdit*>(QString::fromLatin1(nom))->setText(v);
      };
      poser("formule", enTexte::champ(f, "description"));
      poser("iuFormule", enTexte::champ(f, "iu"));
      // The price goes in as stored, not as the formatted amount on the button, because this field
      // is read back when the form is saved.
      poser("montant", enTexte::champ(f, "prix"));
      poser("devise", devise);
      poser("frequence", enTexte::champ(f, "frequence"));
    });
    corps->addWidget(b);
  }
  fc::montrer(d, _ecran);
}

// Saves the subscription locally, starts sending the customer and reloads the screen. `sc` is a
// copy of the form's texts, so nothing more is read from the sheet.
QCoro::Task<> RapportsGestionClients::_enregistrerSouscription(QPointer<QDialog> feuille,
                                                               abonnementsClients::Souscription sc) {
  QPointer<RapportsGestionClients> self(this);
  // Refused before anything is written, and the sheet stays open so the form can be completed.
  if (sc.formule.isEmpty() || sc.datePremier.isEmpty()) {
    Avis::attention(QStringLiteral("Veuillez sélectionner une formule et une date."));
    co_return;
  }
  try {
    co_await DatabaseService::instance().database();
    abonnementsClients::souscrire(DatabaseService::instance(), sc);
    const Rows ligne = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT id FROM clients WHERE iu = ?"), {sc.iuClient});
    // The sending needs the row's id, which the form does not have, hence the read by `iu`. It
    // runs as a separate task, so a slow network does not hold up the confirmation; without a row
    // nothing is sent.
    if (!ligne.isEmpty())
      lancerTache(ClientsService::envoyerLigne(ligne.first().value(QStringLiteral("id")), sc.iuClient),
                  QStringLiteral("Envoi du client"));
    if (!self || !_ecran) co_return;
    // The list is reloaded before the sheet closes, so the user comes back to the customer's new
    // state.
    co_await _lien.recharger();
    if (feuille) feuille->close();
    if (self && _ecran) Avis::succes(QStringLiteral("Souscription enregistrée!"));
  } catch (const std::exception& e) {
    // An error closes the sheet as well, and its message is then shown on the screen.
    if (feuille) feuille->close();
    if (self) message(QStringLiteral("Erreur: ") + texteErreur(e), theme::kRougeErreur);
  }
}

void RapportsGestionClients::_showSouscrireClientModalPaiement(const Row& r) {
  if (!_ecran) return;
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> d = fc::feuille(_ecran, QStringLiteral("paiementAbonnement"), &corps);
  QWidget* p = corps->parentWidget();
  // An unreadable price counts as 0, here for display and again when the payment is built.
  const double prix = lecteurNombre::valeur(r.value(QStringLiteral("prix_loyer"))).value_or(0);
  corps->addWidget(libelle::enveloppe(QStringLiteral("Paiement Abonnement"), p, "titre"));
  corps->addWidget(libelle::enveloppe(
      enTexte::champ(r, "client") + QStringLiteral(" - ") + enTexte::champ(r, "tel") + QLatin1Char('\n') +
          enTexte::champ(r, "description_garantie") + QStringLiteral(" - ") + montants::formatFr(prix) +
          enTexte::champ(r, "bien") + QLatin1Char('\n') + enTexte::champ(r, "frequence"),
      p, "discret"));
  auto date = std::make_shared<std::optional<QDate>>();
  corps->addWidget(libelle::enveloppe(QStringLiteral("Date de paiement"), p));
  corps->addWidget(rapportsGestionClients::champDate(p, QStringLiteral("datePaiement"),
                                                     QStringLiteral("Date de paiement"), date,
                                                     QDate(2000, 1, 1), QDate(2101, 1, 1)));
  // The label takes its unit from the subscription: a frequency of "Mois" gives "Nombre de Mois
  // payé".
  auto* nombre = fc::champ(
      p, corps, QStringLiteral("Nombre de ") + enTexte::champ(r, "frequence") + QStringLiteral(" payé"),
      QStringLiteral("nombre"));
  nombre->setInputMethodHints(Qt::ImhDigitsOnly);
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer la souscription"), p, "primaire",
                                     QStringLiteral("enregistrer"), 44);
  corps->addWidget(enregistrer);
  QPointer<RapportsGestionClients> self(this);
  QObject::connect(enregistrer, &QPushButton::clicked, d, [self, d, nombre, date, r] {
    if (!self) return;
    // The input travels in a copy of the customer's row, under two keys that begin with an
    // underscore to set them apart from the columns. `_enregistrerPaiement` reads exactly these
    // two.
    Row saisie = r;
    saisie.insert(QStringLiteral("_nombre"), nombre->text());
    saisie.insert(QStringLiteral("_date"), *date ? (*date)->toString(Qt::ISODate) : QString());
    lancerTache(self->_enregistrerPaiement(d, saisie), QStringLiteral("Paiement abonnement"));
  });
  clavier::premierFocus(d, nombre);
  clavier::actionPrincipale(d, enregistrer);
  fc::montrer(d, _ecran);
}

// Records the payment, then prepares the receipt, sends the changes and opens the receipt screen.
// The order matters: what follows the payment relies on `res.facture`, which only a successful
// payment gives.
QCoro::Task<> RapportsGestionClients::_enregistrerPaiement(QPointer<QDialog> feuille, Row r) {
  QPointer<RapportsGestionClients> self(this);
  // Trimmed, so a field that holds only spaces is refused like an empty one.
  const QString nombre = r.value(QStringLiteral("_nombre")).toString().trimmed();
  const QString date = r.value(QStringLiteral("_date")).toString();
  if (nombre.isEmpty() || date.isEmpty()) {
    Avis::attention(QStringLiteral("Veuillez saisir le montant et une date."));
    co_return;
  }
  // Read once, so the payment and the later sending of sales use the same firm and branch.
  const auto prefs = abonnementsClients::PreferencesPaiement::lire();
  // Filled by position from the customer's columns; the order here must follow that of the fields
  // in `Paiement`.
  abonnementsClients::Paiement p{enTexte::champ(r, "client"),
                                 enTexte::champ(r, "tel"),
                                 enTexte::champ(r, "iu"),
                                 enTexte::champ(r, "description_garantie"),
                                 enTexte::champ(r, "iutable"),
                                 enTexte::champ(r, "frequence"),
                                 enTexte::champ(r, "date_debut"),
                                 enTexte::champ(r, "bien"),
                                 lecteurNombre::valeur(r.value(QStringLiteral("prix_loyer"))).value_or(0),
                                 date,
                                 nombre};
  abonnementsClients::ResultatPaiement res;
  // Covers the payment alone. Beyond this block it has been recorded, so a later problem must not
  // be announced as a failed payment, which might lead the user to pay twice.
  try {
    co_await DatabaseService::instance().database();
    res = abonnementsClients::payer(DatabaseService::instance(), p, prefs, horloge::maintenant());
  } catch (const std::exception& e) {
    if (feuille) feuille->close();
    if (self) message(QStringLiteral("Erreur: ") + texteErreur(e), theme::kRougeErreur);
    co_return;
  }
  // Written before the screen is tested, so the invoice and the customer's name are handed on even
  // if the user has left in the meantime.
  TransmissionRecu h;
  h.facture = res.facture;
  h.client = p.client;
  h.ecrire();
  co_await serviceProduitEnAttente().fonctionVerification(p.iuFormule);
  if (!self || !_ecran) co_return;
  const Rows ligne = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT id FROM clients WHERE iu = ?"), {p.iuClient});
  // The customer and the sales go out as separate tasks that nobody waits for, so the receipt does
  // not depend on the network.
  if (!ligne.isEmpty())
    lancerTache(ClientsService::envoyerLigne(ligne.first().value(QStringLiteral("id")), p.iuClient),
                QStringLiteral("Envoi du client"));
  lancerTache(abonnementsClients::syncVentesBackground(prefs.idm, prefs.idsuc),
              QStringLiteral("Envoi des ventes"));
  co_await _lien.recharger();
  if (!self || !_ecran) co_return;
  jouerSonClic();
  // The receipt opens only if the user is still on this screen; after a move elsewhere the payment
  // stands, but nothing is pushed over the current page.
  if (_ecran->isVisible())
    if (auto* nav = Navigateur::de(_ecran))
      nav->push(QStringLiteral("ImprimerScreen"),
                {{QStringLiteral("facture"), res.facture}, {QStringLiteral("client"), p.client}});
}
