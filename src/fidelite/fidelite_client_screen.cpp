/*
 * Loads the point lines of one date range from the local table gestion_fidelite and shows them as
 * cards that can be searched and deleted. A load fills _toutes and copies it to _affichees;
 * filtrer derives _affichees from _toutes again, and afficher rebuilds the cards from _affichees.
 * The stack _zone has three pages whose order matters: 0 waiting, 1 nothing found, 2 the list.
 * Choosing a period and confirming a deletion are coroutines that check the screen still exists
 * after their dialog closes.
 */
#include "fidelite/fidelite_client_screen.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_locale.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace ef = elementsFidelite;

namespace {
// Builds one row of a card: an icon, then a small caption above its value. The value label gets
// the object name nom, so it can be found or styled separately from the caption.
QWidget* infoLigne(const QString& icone, const QString& libelle, const QString& valeur, const QString& nom) {
  auto* w = new QWidget;
  auto* r = disposition::ligne(w, {}, 10);
  r->addWidget(ef::pictogramme(icone, 20));
  auto* col = disposition::colonne(0);
  // The parameter libelle does not hide the namespace of the same name: in front of :: the
  // compiler looks up only namespaces, types and templates.
  col->addWidget(libelle::enveloppe(libelle, nullptr, "petit"));
  auto* v = libelle::enveloppe(valeur);
  v->setObjectName(nom);
  col->addWidget(v);
  r->addLayout(col, 1);
  return w;
}
}  // namespace

std::pair<QDate, QDate> FideliteClientScreen::bornesDuMois(const QDate& jour) {
  const QDate debut(jour.year(), jour.month(), 1);
  // One month forward and one day back gives the last day whatever the length of the month: from 1
  // February 2024 to 1 March, then 29 February. December passes into the next year in the same
  // way.
  return {debut, debut.addMonths(1).addDays(-1)};
}

// Builds the page from top to bottom, then reads the identifiers and runs the first load. The load
// comes late because it uses _zone, _colonne, _idm and _idsuc, which have no value of their own
// before this code sets them.
FideliteClientScreen::FideliteClientScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FideliteClientScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  // droite is filled by this call and used just below for the calendar button, so the bar has to
  // be created first.
  QFrame* barre = ef::barre(this, QStringLiteral("Gestion des points Clients"), &droite);
  auto* calendrier = new QToolButton;
  calendrier->setObjectName(QStringLiteral("choisirPeriode"));
  calendrier->setIcon(ef::icone(QStringLiteral("calendrier"), false));
  calendrier->setIconSize(QSize(22, 22));
  calendrier->setToolTip(QStringLiteral("Choisir période"));
  droite->addWidget(calendrier);
  racine->addWidget(barre);
  auto* zoneRecherche = surface::cadre(nullptr, "barre");
  auto* lr = disposition::ligne(zoneRecherche, {16, 0, 16, 10});
  _recherche = saisie::champ(nullptr, QStringLiteral("rechercheLignes"),
                             QStringLiteral("Rechercher par nom, téléphone, facture, date..."));
  _recherche->setAccessibleName(QStringLiteral("Rechercher"));
  _recherche->setMinimumHeight(40);
  lr->addWidget(_recherche);
  racine->addWidget(zoneRecherche);

  // The helper creates page 0; the empty page and the list are added further down as 1 and 2.
  // Changing the order of those additions would make charger and afficher show the wrong page.
  _zone = ef::pileAttente(QStringLiteral("Chargement des clients..."));
  auto* vide = new QWidget;
  auto* colV = new QVBoxLayout(vide);
  colV->addStretch();
  colV->addWidget(ef::pictogramme(QStringLiteral("groupe"), 64, false), 0, Qt::AlignHCenter);
  auto* aucun = libelle::enveloppe(QStringLiteral("Aucun client trouvé"), nullptr, "titre");
  aucun->setObjectName(QStringLiteral("aucunClient"));
  aucun->setAlignment(Qt::AlignCenter);
  colV->addWidget(aucun);
  auto* modifiez =
      libelle::enveloppe(QStringLiteral("Modifiez vos critères de recherche"), nullptr, "discret");
  modifiez->setAlignment(Qt::AlignCenter);
  colV->addWidget(modifiez);
  auto* recharger =
      bouton::simple(QStringLiteral("⟳ Recharger"), nullptr, "secondaire", QStringLiteral("recharger"));
  colV->addWidget(recharger, 0, Qt::AlignHCenter);
  colV->addStretch();
  // _colonne is the layout inside the scroll area, handed back here, and afficher fills it. The
  // bottom margin of 80 leaves free space under the last card.
  QScrollArea* defile = ef::defilement(&_colonne, QMargins(16, 12, 16, 80), 10);
  _zone->addWidget(vide);
  _zone->addWidget(defile);
  racine->addWidget(_zone, 1);

  auto* actualiser =
      bouton::simple(QStringLiteral("⟳ Actualiser"), this, "primaire", QStringLiteral("actualiser"));
  actualiser->setProperty("forme", "pilule");
  actualiser->setMinimumHeight(44);
  auto* bas = disposition::ligne(nullptr, {0, 0, 0, 14});
  bas->addStretch();
  bas->addWidget(actualiser);
  bas->addStretch();
  racine->addLayout(bas);

  // Both buttons go back to the current month, whatever range was on screen before.
  connect(recharger, &QPushButton::clicked, this, &FideliteClientScreen::chargerMois);
  connect(actualiser, &QPushButton::clicked, this, &FideliteClientScreen::chargerMois);
  // choisirPeriode is a coroutine, so it is handed to lancerTache with a label instead of being
  // connected directly as a slot.
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(choisirPeriode(), QStringLiteral("Période des points")); });
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);

  auto& p = PreferencesStore::instance();
  // Read once, when the screen is built: a later change of these preferences does not reach a
  // screen that is already open. A missing preference becomes an empty string.
  _idm = p.getString(QStringLiteral("idm")).value_or(QString());
  _idsuc = p.getString(QStringLiteral("idsuc")).value_or(QString());
  chargerMois();
  connect(_recherche, &QLineEdit::textChanged, this, &FideliteClientScreen::filtrer);
  // The name passed here is the table that charger queries; the two have to stay the same for the
  // screen to follow its own data.
  suiviReception::suivre(this, {QStringLiteral("gestion_fidelite")}, [this] { chargerMois(); });
}

// The month comes from horloge and not directly from the system date, so this screen depends on
// the same clock as the code that uses horloge.
void FideliteClientScreen::chargerMois() {
  const auto [debut, fin] = bornesDuMois(horloge::maintenant().date());
  charger(debut, fin);
}

void FideliteClientScreen::chargerPeriode(const QDate& debut, const QDate& fin) { charger(debut, fin); }

// Runs the query directly, without suspending, and ends in afficher whether it succeeded or not.
// On a std::exception the error is logged and both lists keep the rows they had, so the screen
// shows the previous result, or the empty page if there was none.
void FideliteClientScreen::charger(const QDate& debut, const QDate& fin) {
  _chargement = true;
  _zone->setCurrentIndex(0);
  try {
    Requete r;
    r.where = QStringLiteral(
        "(status = ? OR status = ?) AND idm = ? AND id_suc = ? AND date_operation BETWEEN ? AND ?");
    // The values are bound by position, so their order has to follow the six question marks: two
    // statuses, idm, id_suc, then first and last day. BETWEEN includes both bounds, and the dates
    // are bound as text in the format kJourStocke.
    r.whereArgs = {QStringLiteral("0"),
                   QStringLiteral("5"),
                   _idm,
                   _idsuc,
                   debut.toString(formatsDate::kJourStocke),
                   fin.toString(formatsDate::kJourStocke)};
    // The result goes to a local first, so a query that throws leaves the two lists untouched and
    // in agreement.
    const Rows lignes = DatabaseService::instance().query(QStringLiteral("gestion_fidelite"), r);
    _toutes = lignes;
    _affichees = lignes;
  } catch (const std::exception& e) {
    qWarning().noquote() << "Erreur chargement clients:" << e.what();
  }
  // Cleared after the try block, so a failed load ends the loading state as well.
  _chargement = false;
  afficher();
}

QCoro::Task<> FideliteClientScreen::choisirPeriode() {
  // The screen can be destroyed while the dialog is open, and the coroutine would then resume with
  // a dangling this. The QPointer becomes null in that case and is tested before any member is
  // used.
  QPointer<FideliteClientScreen> self(this);
  const auto choix =
      co_await dialogueDate::choisirPeriode(this, QStringLiteral("Choisir période"), QDate(2020, 1, 1),
                                            QDate(2030, 1, 1), QStringLiteral("Valider"));
  // An empty choix means that no period was given; the lines on screen then stay as they are.
  if (!self || !choix) co_return;
  chargerPeriode(choix->first, choix->second);
}

// Starts from _toutes each time and not from the previous result, so deleting a letter brings rows
// back. Both sides are put in lower case, which makes the search ignore case. No query is run.
void FideliteClientScreen::filtrer() {
  const QString t = _recherche->text().toLower();
  if (t.isEmpty()) {
    _affichees = _toutes;
  } else {
    _affichees.clear();
    // The search reads the stored values, not the texts on the cards. Typing 5 finds rows whose
    // status is 5, and also those with a 5 in the telephone, invoice or date; the label "Payé"
    // itself is not searched.
    static const QStringList cles = {QStringLiteral("client"),  QStringLiteral("telephone"),
                                     QStringLiteral("facture"), QStringLiteral("date_operation"),
                                     QStringLiteral("status"),  QStringLiteral("type")};
    for (const Row& l : std::as_const(_toutes)) {
      for (const QString& c : cles) {
        if (l.value(c).toString().toLower().contains(t)) {
          _affichees.append(l);
          // One matching column is enough. Without this break a row that matches in two columns,
          // such as client and facture, would appear twice.
          break;
        }
      }
    }
  }
  afficher();
}

// The column is emptied first, otherwise the new cards would be added below the old ones. Any
// pointer to a card or to a widget inside it should be considered lost after this call.
void FideliteClientScreen::afficher() {
  disposition::vider(_colonne);
  if (_affichees.isEmpty()) {
    _zone->setCurrentIndex(1);
    return;
  }
  for (const Row& l : std::as_const(_affichees)) _colonne->addWidget(carte(l));
  // The stretch takes the spare height, so a few cards stay at the top with their natural size
  // instead of being spread over the page.
  _colonne->addStretch();
  _zone->setCurrentIndex(2);
}

// Builds the card of one row. It copies what it needs from l, because the lists behind that
// reference can be replaced or shortened while the card is still on screen.
QWidget* FideliteClientScreen::carte(const Row& l) {
  const QString status = enTexte::champOu(l, "status", QStringLiteral("0"));
  // Only "5" counts as paid. Any other value, including a missing status replaced by "0", gives
  // the unpaid look and text.
  const bool paye = status == QStringLiteral("5");
  auto* c = surface::cadre(nullptr, "etat", QStringLiteral("carteLigne"));
  c->setProperty("genre", paye ? "succes" : "attention");
  auto* col = disposition::colonne(c, {14, 12, 14, 12}, 8);
  auto* tete = new QHBoxLayout;
  const QString client = enTexte::champOu(l, "client", QStringLiteral("Non renseigné"));
  auto* nom = libelle::enveloppe(client, nullptr, "sous-titre");
  nom->setObjectName(QStringLiteral("clientLigne"));
  nom->setWordWrap(false);
  nom->setMinimumWidth(0);
  // With the Ignored policy the layout disregards the width the name would like, and the stretch
  // of 1 gives it what remains. A long name is therefore cut instead of pushing the status out of
  // the card or widening the page.
  nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  tete->addWidget(nom, 1);
  auto* statut = libelle::enveloppe(paye ? QStringLiteral("✓ Payé") : QStringLiteral("⏳ Non payé"), nullptr,
                                    "etat-texte");
  statut->setObjectName(QStringLiteral("statutLigne"));
  statut->setWordWrap(false);
  tete->addWidget(statut);
  col->addLayout(tete);
  const QString type = enTexte::champOu(l, "type", QStringLiteral("N/A"));
  // The comparison is with the stored word, written without an accent. Any other type, including
  // the fallback N/A, takes the accent style.
  auto* puce = libelle::enveloppe(type, nullptr, type == QStringLiteral("Entree") ? "succes" : "accent");
  puce->setObjectName(QStringLiteral("typeLigne"));
  puce->setWordWrap(false);
  col->addWidget(puce, 0, Qt::AlignRight);
  auto* filet = new QFrame;
  filet->setFrameShape(QFrame::HLine);
  col->addWidget(filet);
  col->addWidget(infoLigne(QStringLiteral("telephone"), QStringLiteral("Téléphone"),
                           enTexte::champOu(l, "telephone", QStringLiteral("Non renseigné")),
                           QStringLiteral("telephoneLigne")));
  col->addWidget(infoLigne(QStringLiteral("calendrier"), QStringLiteral("Date"),
                           l.value(QStringLiteral("date_operation")).isNull()
                               ? QStringLiteral("Date inconnue")
                               : formatsDate::momentLisible(l.value(QStringLiteral("date_operation"))),
                           QStringLiteral("dateLigne")));
  col->addWidget(infoLigne(QStringLiteral("recu"), QStringLiteral("Facture"),
                           enTexte::champOu(l, "facture", QStringLiteral("Non renseigné")),
                           QStringLiteral("factureLigne")));

  auto* points = surface::cadre(nullptr, "panneau");
  auto* lp = disposition::ligne(points, {10, 8, 10, 8});
  lp->addWidget(ef::pictogramme(QStringLiteral("etoile"), 20));
  auto* colP = disposition::colonne(0);
  colP->addWidget(libelle::enveloppe(QStringLiteral("POINTS"), nullptr, "petit"));
  const QVariant point = l.value(QStringLiteral("point"));
  // Three cases: a null shows 0, a text is shown exactly as stored, and other values are formatted
  // as French quantities. A text "12.50" therefore gives "12.50 pts" with its point kept.
  const QString valeur =
      point.isNull() ? QStringLiteral("0")
                     : (point.typeId() == QMetaType::QString ? point.toString()
                                                             : montants::formatQuantiteFr(point.toDouble()));
  auto* v = libelle::enveloppe(valeur + QStringLiteral(" pts"));
  v->setObjectName(QStringLiteral("pointsLigne"));
  police::gras(v);
  colP->addWidget(v);
  lp->addLayout(colP, 1);
  // A row without a point value gets no direction label, although 0 is displayed. With a value, -5
  // gives Débit, while 3 and 0 both give Crédit, since 0 is not below 0.
  if (!point.isNull()) {
    // A value that does not read counts as 0, a credit.
    const bool debit = lecteurNombre::valeur(point).value_or(0) < 0;
    auto* sens = libelle::enveloppe(debit ? QStringLiteral("Débit") : QStringLiteral("Crédit"), nullptr,
                                    debit ? "erreur" : "succes");
    sens->setObjectName(QStringLiteral("sensLigne"));
    sens->setWordWrap(false);
    lp->addWidget(sens);
  }
  col->addWidget(points);
  col->addWidget(infoLigne(QStringLiteral("personne"), QStringLiteral("Utilisateur"),
                           enTexte::champOu(l, "user", QStringLiteral("Non renseigné")),
                           QStringLiteral("userLigne")));
  auto* suppr = new QToolButton;
  suppr->setObjectName(QStringLiteral("supprimerLigne"));
  suppr->setIcon(ef::icone(QStringLiteral("corbeille"), false));
  suppr->setIconSize(QSize(20, 20));
  suppr->setProperty("role", "icone");
  suppr->setToolTip(QStringLiteral("Supprimer"));
  suppr->setAccessibleName(QStringLiteral("Supprimer"));
  col->addWidget(suppr, 0, Qt::AlignRight);
  // The id and the name are captured by value: the click can come long after this function has
  // returned, when l no longer refers to anything.
  const qint64 id = l.value(QStringLiteral("id")).toLongLong();
  const QString nomClient = l.value(QStringLiteral("client")).isNull() ? QStringLiteral("ce client") : client;
  connect(suppr, &QToolButton::clicked, this, [this, id, nomClient] {
    lancerTache(confirmerSuppression(id, nomClient), QStringLiteral("Suppression"));
  });
  return c;
}

// client is taken by value because a coroutine keeps its own copy of such parameters while it is
// suspended; a reference could outlive the caller's string.
QCoro::Task<> FideliteClientScreen::confirmerSuppression(qint64 id, QString client) {
  QPointer<FideliteClientScreen> self(this);
  // The dialog belongs to the top-level window and not to this screen, so it can outlast the
  // screen. That is why self is tested after the wait.
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("confirmationSuppression"));
  d->setWindowTitle(QStringLiteral("Confirmation"));
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {22, 18, 22, 14}, 12);
  l->addWidget(libelle::enveloppe(QStringLiteral("Confirmation"), d, "titre"));
  auto* q = libelle::enveloppe(
      QStringLiteral("Voulez-vous vraiment supprimer le client ") + client + QStringLiteral(" ?"), d);
  q->setObjectName(QStringLiteral("question"));
  l->addWidget(q);
  auto* r = new QHBoxLayout;
  r->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* oui = bouton::simple(QStringLiteral("Supprimer"), d, "danger", QStringLiteral("supprimer"));
  r->addWidget(annuler);
  r->addWidget(oui);
  l->addLayout(r);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  clavier::retour(d);
  const int code = co_await dialogueDate::attendre(d);
  // Closing the dialog in any way other than the delete button gives a code different from
  // Accepted and leaves the row alone.
  if (!self || code != QDialog::Accepted) co_return;
  supprimer(id);
}

// Deletes in the database first, and touches the lists only once the transaction has gone through.
// If it throws, the card stays, an error bar is shown and memory still agrees with the table.
void FideliteClientScreen::supprimer(qint64 id) {
  try {
    DatabaseService::instance().transaction(
        [&](Executor& t) { return fideliteLocale::supprimerLigne(t, id); });
  } catch (const std::exception& e) {
    qWarning().noquote() << "Erreur suppression:" << e.what();
    BarreMessage::montrer(this, QStringLiteral("Erreur lors de la suppression"));
    return;
  }
  // Uses the same toLongLong conversion as carte, so the ids compare equal whether the column
  // holds a number or its text.
  auto sans = [id](const Row& r) { return r.value(QStringLiteral("id")).toLongLong() == id; };
  // The row has to leave both lists. If it stayed in _toutes, the next change in the search field
  // would bring the card back. Removing it here also keeps the current search in force, with no
  // new query.
  _toutes.removeIf(sans);
  _affichees.removeIf(sans);
  afficher();
  BarreMessage::montrer(this, QStringLiteral("Client supprimé avec succès"));
}
