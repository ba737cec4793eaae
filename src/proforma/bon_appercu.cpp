/*
 * Shows the lines of a purchase-order basket as cards with totals per currency, then records the
 * order under a supplier entered on a sheet. The screen draws itself empty, waits for the
 * database, loads the lines and draws again. The sheet owns its fields, but copies each change
 * into three strings of the screen, which fill the next sheet. Coroutines wait only for the
 * database to be available; the queries themselves then run in one go, so a single check on the
 * screen after the wait is enough.
 */
#include "proforma/bon_appercu.h"

#include <QBoxLayout>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "proforma/appercu_panier.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// Uses four cells of the card's grid at most: the quantity at the top right, the price and total
// on the row below. An unreadable quantity shows as 0, and amounts are written in the line's own
// currency.
QWidget* carteLigneBon(const Row& l, QWidget* parent) {
  const appercuPanier::CarteLigne c =
      appercuPanier::carteLigne(parent, QStringLiteral("ligneBon"), enTexte::champ(l, "produit"));
  c.grille->addWidget(
      libelle::simple(
          QStringLiteral("Qté : ") +
              montants::formatQuantiteFr(lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0)),
          c.carte),
      0, 1, Qt::AlignRight);
  c.grille->addWidget(
      libelle::simple(QStringLiteral("Prix : ") + bonsCommandes::montantAffiche(l.value(QStringLiteral("pa")),
                                                                                enTexte::champ(l, "devise")),
                      c.carte, "discret"),
      1, 0);
  auto* total =
      libelle::simple(QStringLiteral("Total : ") +
                          montants::formatMontant(bonsCommandes::totalLigne(l), enTexte::champ(l, "devise")),
                      c.carte);
  total->setObjectName(QStringLiteral("totalLigneBon"));
  total->setFont(c.gras);
  c.grille->addWidget(total, 1, 1, Qt::AlignRight);
  return c.carte;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sheet

FeuilleValidationBon::FeuilleValidationBon(AppercuBonVentes* ecran)
    : FeuilleBon(ecran, QStringLiteral("feuilleValidationBon"), 560), _ecran(ecran) {
  // The field starts with the text kept by the screen. The signals are connected further down, so
  // this filling triggers neither a copy back nor a search.
  _nom = champ(QStringLiteral("Nom du Fournisseur"), QStringLiteral("nomFournisseurBon"), ecran->_texteNom);
  _suggestions = new QListWidget(contenu());
  _suggestions->setObjectName(QStringLiteral("suggestionsBon"));
  _suggestions->setFixedHeight(200);
  _suggestions->setSpacing(3);
  _suggestions->hide();
  colonne()->addWidget(_suggestions);
  _tel = champ(QStringLiteral("Téléphone"), QStringLiteral("telFournisseurBon"), ecran->_texteTel);
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  colonne()->addSpacing(20);
  _email = champ(QStringLiteral("Email"), QStringLiteral("emailFournisseurBon"), ecran->_texteEmail);
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  colonne()->addSpacing(20);
  _enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("enregistrerFournisseurBon"), "succes");
  colonne()->addStretch();

  // The fields keep their texts for the next sheet.
  connect(_nom, &QLineEdit::textChanged, ecran, [ecran](const QString& t) { ecran->_texteNom = t; });
  // textChanged also covers setText, so a supplier chosen from the list is kept just like typed
  // text.
  connect(_tel, &QLineEdit::textChanged, ecran, [ecran](const QString& t) { ecran->_texteTel = t; });
  connect(_email, &QLineEdit::textChanged, ecran, [ecran](const QString& t) { ecran->_texteEmail = t; });
  // textEdited answers to typing only, which keeps a chosen supplier from starting a new search.
  connect(_nom, &QLineEdit::textEdited, ecran, &AppercuBonVentes::rechercherClients);
  for (QLineEdit* c : {_nom, _tel, _email})
    connect(c, &QLineEdit::returnPressed, _enregistrer, &QPushButton::click);
  // The row is copied out of the item before the call, since selectionnerClient clears the list
  // and deletes that item.
  connect(_suggestions, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* it) { _ecran->selectionnerClient(it->data(Qt::UserRole).toMap()); });
  // The trimmed texts are passed by value, so the save no longer depends on the sheet once it has
  // started.
  connect(_enregistrer, &QPushButton::clicked, this, [this] {
    lancerTache(_ecran->traiterEnregistrement(_nom->text().trimmed(), _tel->text().trimmed(),
                                              _email->text().trimmed()),
                QStringLiteral("Validation du bon de commande"));
  });
}

// Every entry carries its full row, because the e-mail is needed on selection but not shown. The
// list keeps its fixed height and is hidden when there is nothing to offer.
void FeuilleValidationBon::montrerSuggestions(const Rows& fournisseurs) {
  _suggestions->clear();
  for (const Row& f : fournisseurs) {
    const QString tel = enTexte::champ(f, "tel");
    auto* it = new QListWidgetItem(enTexte::champ(f, "nom") + QLatin1Char('\n') +
                                       (tel.isEmpty() ? QStringLiteral("Sans téléphone") : tel),
                                   _suggestions);
    it->setData(Qt::UserRole, f);
  }
  _suggestions->setVisible(!fournisseurs.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Screen

AppercuBonVentes::AppercuBonVentes(QWidget* parent) : QWidget(parent), _r(ReglagesBon::depuisPreferences()) {
  setObjectName(QStringLiteral("AppercuBonVentes"));
  // The function is called later by the frame and then returns the current sheet; at this point
  // there is none.
  const appercuPanier::Cadre c =
      appercuPanier::cadre(this, QStringLiteral("AppercuBon"), QStringLiteral("Bon des Commandes"),
                           [this] { return _feuille.data(); });
  _contenu = c.contenu;
  _corps = c.corps;
  dessiner();
  lancerTache(initialiserBaseEtDonnees(), QStringLiteral("Bons : lignes"));
}

AppercuBonVentes::~AppercuBonVentes() = default;

// With no user id, or after an error, the lines stay empty and the screen ends on its empty
// message instead of remaining in the loading state.
QCoro::Task<> AppercuBonVentes::initialiserBaseEtDonnees() {
  QPointer<AppercuBonVentes> self(this);
  if (!_r.idUser.isEmpty()) {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      // Nothing suspends between the check on self and this assignment, so writing to the member
      // directly is sound.
      _lignes = bonsCommandes::lignesOuvertes(*db, _r);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur chercherVentes : ") + texteErreur(e);
      if (!self) co_return;
    }
  }
  _chargement = false;
  dessiner();
}

// Widgets are deleted on the spot here, so this must not be called from a signal handler of one of
// them, such as the button in the footer. Deleting the null widget of a spacer item does nothing.
void AppercuBonVentes::dessiner() {
  while (QLayoutItem* it = _corps->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  if (_lignes.isEmpty()) {
    // The text stays blank while loading, so that "Aucun bon trouvé." appears only once the load
    // has ended.
    appercuPanier::montrerVide({_contenu, _corps},
                               _chargement ? QString() : QStringLiteral("Aucun bon trouvé."),
                               QStringLiteral("videAppercuBon"));
    return;
  }
  _corps->addWidget(appercuPanier::listeCartes(_contenu, _lignes, carteLigneBon), 1);

  auto* pied = carte::cadre(_contenu);
  auto* lp = disposition::ligne(pied, {14, 10, 14, 10});
  // Amounts are added per currency and the sums joined in one text, as nothing is converted here.
  auto* total = libelle::simple(
      QStringLiteral("Total général: ") +
          montants::parDevise(appercuPanier::totauxParDevise(_lignes, bonsCommandes::totalLigne),
                              montants::kEntreDevises),
      pied);
  total->setObjectName(QStringLiteral("totalGeneralBon"));
  QFont f = total->font();
  f.setBold(true);
  f.setPointSize(16);
  total->setFont(f);
  lp->addWidget(total, 1);
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), pied, "danger", QStringLiteral("enregistrerBon"), 46);
  enregistrer->setMinimumWidth(160);
  connect(enregistrer, &QPushButton::clicked, this, [this] { montrerFenetre(); });
  lp->addWidget(enregistrer);
  _corps->addWidget(pied);
  clavier::actionPrincipale(this, enregistrer);
  clavier::premierFocus(this, enregistrer);
}

// A visible sheet is returned as it is. Otherwise a new one is built, filled with the texts and
// the last suggestions that the screen kept.
FeuilleValidationBon* AppercuBonVentes::montrerFenetre() {
  if (_feuille && _feuille->isVisible()) return _feuille;
  auto* f = new FeuilleValidationBon(this);
  _feuille = f;
  f->montrerSuggestions(_suggestions);
  f->show();
  f->raise();
  f->nom()->setFocus();
  return f;
}

// Raises the counter before starting, so any search still waiting is outdated from this moment.
void AppercuBonVentes::rechercherClients(const QString& texte) {
  lancerTache(rechercher(texte, ++_requete), QStringLiteral("Bons : fournisseurs"));
}

// Holds its own copy of the text, as the reference given to rechercherClients may be gone after
// the wait.
QCoro::Task<> AppercuBonVentes::rechercher(QString texte, quint64 numero) {
  QPointer<AppercuBonVentes> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    // Only the latest keystroke's answer applies.
    if (!self || numero != _requete) co_return;
    // The number was checked before this query, so an outdated search never reaches the suppliers
    // table.
    _suggestions = bonsCommandes::rechercherClients(*db, _r, texte);
  } catch (const std::exception& e) {
    // A failed search keeps the suggestions already shown and sends no signal.
    qWarning().noquote() << QStringLiteral("Erreur rechercherClients : ") + texteErreur(e);
    co_return;
  }
  if (_feuille) _feuille->montrerSuggestions(_suggestions);
  Q_EMIT suggestionsChangees();
}

// The strings are set first, so the choice is kept even when no sheet exists. Setting the fields
// then writes the same values back through textChanged.
void AppercuBonVentes::selectionnerClient(const Row& fournisseur) {
  _texteNom = enTexte::champ(fournisseur, "nom");
  _texteTel = enTexte::champ(fournisseur, "tel");
  _texteEmail = enTexte::champ(fournisseur, "email");
  if (_feuille) {
    _feuille->nom()->setText(_texteNom);
    _feuille->tel()->setText(_texteTel);
    _feuille->email()->setText(_texteEmail);
  }
  ++_requete;  // a search still under way no longer applies
  _suggestions.clear();
  if (_feuille) _feuille->montrerSuggestions(_suggestions);
}

// A call made while a save is running returns at once and sends no signal. Each later exit resets
// _enCours, except when the screen itself has been destroyed.
QCoro::Task<> AppercuBonVentes::traiterEnregistrement(QString nom, QString tel, QString email) {
  if (_enCours) co_return;
  QPointer<AppercuBonVentes> self(this);
  _enCours = true;
  try {
    // The result is not used: the wait makes sure the database is ready, and bonsCommandes then
    // reaches the service on its own.
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    const ResultatValidationBon r =
        bonsCommandes::traiterEnregistrement(_r, nom, tel, email, horloge::maintenant());
    // A message here reports a supplier already in the register. It is not a failure, and the
    // order goes on to printing.
    if (!r.message.isEmpty()) BarreMessage::montrer(this, r.message, 4000);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _enCours = false;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    Q_EMIT validationTerminee(false);
    co_return;
  }
  _enCours = false;
  Navigateur::de(this)->push(QStringLiteral("ImprimerBonScreen"));
  Q_EMIT validationTerminee(true);
}
