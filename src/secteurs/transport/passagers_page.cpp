#include "secteurs/transport/passagers_page.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/passagers_donnees.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/registre_transport_ecran.h"
#include "secteurs/transport/transfert_manuel.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/liste_responsive.h"
#include "ui/modele_lignes.h"

namespace et = elementsTransport;
namespace pd = passagersDonnees;

namespace {
// A failure of the system itself reads "Exception: " and its detail.
QString texteEchecPP(const std::exception& e) {
  const QString t = texteErreur(e);
  return t.startsWith(QLatin1String("Exception: ")) ? t : QStringLiteral("Exception: ") + t;
}

// As stored, without formatting: fifteen shows as 15.0.
QString montantPP(const QVariant& v) {
  if (v.isNull()) return {};
  // The server's JSON writes 15.0 as 15: a number is shown the way the device stores it.
  if (const std::optional<double> n = lecteurNombre::nombreNatif(v)) return montants::formatSimple(*n);
  return v.toString();
}

CarteTransport cartePP(const Row& r) {
  const QColor bleu(0x15, 0x65, 0xC0);
  CarteTransport c;
  c.icone = QStringLiteral("👤");
  c.couleur = bleu;
  const QVariant nom = r.value(QStringLiteral("nom"));
  c.titre = nom.isNull() ? QStringLiteral("Sans nom") : nom.toString();
  c.puces = {{QStringLiteral("Dest: ") + enTexte::champ(r, "destination"), bleu},
             {QStringLiteral("Montant: ") + montantPP(r.value(QStringLiteral("montant"))) + QLatin1Char(' ') +
                  enTexte::champ(r, "mode_paiement"),
              QColor(0x2E, 0x7D, 0x32)}};
  const QString tel = enTexte::champ(r, "telephone");
  if (!tel.isEmpty()) c.lignes << QStringLiteral("Tél: ") + tel;
  c.lignes << QStringLiteral("Date: ") + enTexte::champ(r, "date_operation") + QLatin1Char(' ') +
                  enTexte::champ(r, "heure");
  return c;
}

int lignesPP(const Row& r) { return enTexte::champ(r, "telephone").isEmpty() ? 1 : 2; }

QLineEdit* champPP(QWidget* parent, QVBoxLayout* l, const char* nom, const QString& libelle) {
  auto* t = new QLabel(libelle, parent);
  t->setProperty("role", "petit");
  l->addWidget(t);
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setAccessibleName(libelle);
  e->setMinimumHeight(38);
  l->addWidget(e);
  return e;
}
}  // namespace

PassagersPage::PassagersPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PassagersPage"));
  _debut = _fin = horloge::maintenant().date();
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  QFrame* barre =
      et::barreRegistre(this, QStringLiteral("Gestion des Passagers"), &transfertManuel::kPassagers,
                        QStringLiteral("Exporter"), [this] { return _loadPassagers(); });
  racine->addWidget(barre);

  auto* colonne = new QWidget;
  colonne->setObjectName(QStringLiteral("colonnePassagers"));
  auto* col = new QVBoxLayout(colonne);
  col->setContentsMargins(16, 12, 16, 0);
  col->setSpacing(8);
  auto* ligneRecherche = new QHBoxLayout;
  _recherche = new QLineEdit(colonne);
  _recherche->setObjectName(QStringLiteral("recherche"));
  _recherche->setPlaceholderText(QStringLiteral("Rechercher un passager..."));
  _recherche->setAccessibleName(QStringLiteral("Rechercher un passager..."));
  _recherche->setClearButtonEnabled(true);
  _recherche->setMinimumHeight(40);
  connect(_recherche, &QLineEdit::textChanged, this, [this](const QString& q) {
    _requete = q;
    _filterPassagers();
  });
  ligneRecherche->addWidget(_recherche, 1);
  auto* calendrier = new QToolButton(colonne);
  calendrier->setObjectName(QStringLiteral("calendrier"));
  calendrier->setText(QStringLiteral("📅"));
  calendrier->setToolTip(QStringLiteral("Choisir la période"));
  calendrier->setAccessibleName(QStringLiteral("Choisir la période"));
  calendrier->setProperty("role", "icone-accent");
  calendrier->setMinimumSize(40, 40);
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(_pickDateRange(), QStringLiteral("Période des passagers")); });
  ligneRecherche->addWidget(calendrier);
  col->addLayout(ligneRecherche);
  _periode = new QLabel(colonne);
  _periode->setObjectName(QStringLiteral("periode"));
  _periode->setProperty("role", "discret");
  col->addWidget(_periode);

  _form = new QFrame(colonne);
  _form->setObjectName(QStringLiteral("formulaire"));
  _form->setProperty("role", "carte");
  auto* defileForm = new QScrollArea(_form);
  defileForm->setWidgetResizable(true);
  defileForm->setFrameShape(QFrame::NoFrame);
  auto* interieur = new QWidget;
  interieur->setProperty("role", "transparent");
  auto* f = new QVBoxLayout(interieur);
  f->setContentsMargins(16, 12, 12, 14);
  f->setSpacing(6);
  QToolButton* fermer = et::enteteFormulaire(f, interieur, &_iconeForm, &_titreForm);
  _nom = champPP(interieur, f, "nom", QStringLiteral("Nom complet *"));
  _telephone = champPP(interieur, f, "telephone", QStringLiteral("Téléphone"));
  _adresse = champPP(interieur, f, "adresse", QStringLiteral("Adresse"));
  _destination = champPP(interieur, f, "destination", QStringLiteral("Destination *"));
  _siege = champPP(interieur, f, "siege", QStringLiteral("Siège"));
  _montant = champPP(interieur, f, "montant", QStringLiteral("Montant *"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* libelleMode = new QLabel(QStringLiteral("Mode de paiement"), interieur);
  libelleMode->setProperty("role", "petit");
  f->addWidget(libelleMode);
  _mode = new QComboBox(interieur);
  _mode->setObjectName(QStringLiteral("modePaiement"));
  _mode->setAccessibleName(QStringLiteral("Mode de paiement"));
  _mode->setFocusPolicy(Qt::StrongFocus);
  _mode->setMinimumHeight(38);
  _mode->addItems(pd::modesPaiement());
  f->addWidget(_mode);
  QPushButton* annuler = et::boutonsFormulaire(f, interieur, &_sauver);
  defileForm->setWidget(interieur);
  auto* lf = new QVBoxLayout(_form);
  lf->setContentsMargins(0, 0, 0, 0);
  lf->addWidget(defileForm);
  _form->hide();
  col->addWidget(_form, 5);
  const auto fermerForm = [this] {
    _form->hide();
    _resetForm();
    afficher();
  };
  connect(fermer, &QToolButton::clicked, this, fermerForm);
  connect(annuler, &QPushButton::clicked, this, fermerForm);
  connect(_sauver, &QPushButton::clicked, this,
          [this] { lancerTache(_savePassager(), QStringLiteral("Enregistrement du passager")); });
  connect(_montant, &QLineEdit::returnPressed, _sauver, &QPushButton::click);

  et::VueVide vide{};
  _pile = et::pileRegistre(colonne, QStringLiteral("👥"), _recherche, &vide);
  _texteVide = vide.texte;
  _effacer = vide.effacer;

  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& r, int, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return cartePP(r).titre;
        return {};
      },
      this);
  _vue = new QListView(_pile);
  et::preparerListe(_vue, _modele);
  auto* delegue = new CarteTransportDelegue(_modele, &cartePP, &lignesPP, _vue);
  _vue->setItemDelegate(delegue);
  // A tap on the card itself does nothing: its menu holds the actions.
  connect(delegue, &CarteTransportDelegue::menu, this, [this](int rang, QPoint g) { menuCarte(rang, g); });
  _pile->addWidget(_vue);
  col->addWidget(_pile, 3);
  racine->addWidget(new ListeResponsive(colonne, this), 1);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un passager"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showForm(); });
  clavier::premierFocus(this, _recherche);
  _resetForm();
  afficher();
  lancerTache(_loadPassagers(), QStringLiteral("PassagersPage"));
}

bool PassagersPage::formulaireOuvert() const { return !_form->isHidden(); }

void PassagersPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this, 20);
}

void PassagersPage::setChargement(bool oui) {
  _chargement = oui;
  afficher();
}

void PassagersPage::afficher() {
  _periode->setText(QStringLiteral("Du ") + _debut.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" au ") + _fin.toString(QStringLiteral("dd/MM/yyyy")));
  _sauver->setEnabled(!_chargement);
  _sauver->setText(_idEdite ? QStringLiteral("MODIFIER") : QStringLiteral("AJOUTER"));
  _titreForm->setText(_idEdite ? QStringLiteral("Modifier le passager")
                               : QStringLiteral("Ajouter un passager"));
  _iconeForm->setText(_idEdite ? QStringLiteral("✎") : QStringLiteral("✚"));
  _ajouter->setVisible(_form->isHidden());
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_affichees.isEmpty()) {
    _texteVide->setText(_requete.isEmpty()
                            ? QStringLiteral("Aucun passager trouvé")
                            : QStringLiteral("Aucun résultat pour \"") + _requete + QLatin1Char('"'));
    _effacer->setVisible(!_requete.isEmpty());
    _pile->setCurrentIndex(1);
    return;
  }
  _pile->setCurrentIndex(2);
}

void PassagersPage::_filterPassagers() {
  _affichees = pd::filtrer(_toutes, _requete);
  _modele->remplacer(_affichees);
  afficher();
}

QCoro::Task<> PassagersPage::_loadPassagers() {
  QPointer<PassagersPage> self(this);
  const int generation = ++_generation;
  setChargement(true);
  _enLigne = preferencesTransport::enLigne();
  QString echec;
  try {
    Rows lignes = co_await pd::charger(_enLigne, _debut, _fin);
    if (!self || generation != _generation) co_return;
    _toutes = std::move(lignes);
  } catch (const std::exception& e) {
    echec = texteEchecPP(e);
  }
  // Only the latest load shows.
  if (!self || generation != _generation) co_return;
  if (!echec.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur lors du chargement des passagers: ") + echec;
    et::message(this, QStringLiteral("Erreur de chargement: ") + echec, et::Ton::Echec);
  }
  _chargement = false;
  _filterPassagers();
}

QCoro::Task<> PassagersPage::_pickDateRange() {
  QPointer<PassagersPage> self(this);
  const auto choix = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Selectionner la periode"),
                                                           QDate(2020, 1, 1), horloge::maintenant().date(),
                                                           QStringLiteral("Valider"), {_debut, _fin});
  if (!self || !choix) co_return;
  _debut = choix->first;
  _fin = choix->second;
  co_await _loadPassagers();
}

void PassagersPage::_resetForm() {
  for (QLineEdit* e : {_nom, _telephone, _adresse, _destination, _siege, _montant}) e->clear();
  _mode->setCurrentIndex(0);
  _idEdite.reset();
}

void PassagersPage::_showForm(const std::optional<Row>& passager) {
  _resetForm();
  if (passager) {
    bool ok = false;
    const qint64 id = passager->value(QStringLiteral("id")).toString().toLongLong(&ok);
    if (ok) _idEdite = id;
    _nom->setText(enTexte::champ(*passager, "nom"));
    _telephone->setText(enTexte::champ(*passager, "telephone"));
    _adresse->setText(enTexte::champ(*passager, "adresse"));
    _destination->setText(enTexte::champ(*passager, "destination"));
    _siege->setText(enTexte::champ(*passager, "siege"));
    _montant->setText(montantPP(passager->value(QStringLiteral("montant"))));
    const QVariant mode = passager->value(QStringLiteral("mode_paiement"));
    const QString m = mode.isNull() ? QStringLiteral("Cash") : mode.toString();
    if (_mode->findText(m) < 0) _mode->addItem(m);
    _mode->setCurrentIndex(_mode->findText(m));
  }
  _form->show();
  afficher();
  _nom->setFocus();
}

QCoro::Task<> PassagersPage::_savePassager() {
  QPointer<PassagersPage> self(this);
  if (_chargement) co_return;
  pd::Saisie s{_nom->text(),   _telephone->text(), _adresse->text(),    _destination->text(),
               _siege->text(), _montant->text(),   _mode->currentText()};
  if (const std::optional<QString> r = pd::refus(s)) {
    et::message(this, *r, et::Ton::Refus);
    co_return;
  }
  const std::optional<qint64> id = _idEdite;
  setChargement(true);
  QString echec;
  try {
    co_await pd::enregistrer(_enLigne, s, id, _toutes);
  } catch (const std::exception& e) {
    echec = texteEchecPP(e);
  }
  if (!self) co_return;
  if (!echec.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur lors de la sauvegarde: ") + echec;
    setChargement(false);
    et::message(this, QStringLiteral("Erreur lors de la sauvegarde: ") + echec, et::Ton::Echec);
    co_return;
  }
  if (id)
    et::message(this, QStringLiteral("Passager modifié avec succès"), et::Ton::Modification);
  else
    et::message(this, QStringLiteral("Passager ajouté avec succès"), et::Ton::Ajout);
  _form->hide();
  _resetForm();
  co_await _loadPassagers();
}

QCoro::Task<> PassagersPage::_deletePassager(qint64 id) {
  QPointer<PassagersPage> self(this);
  const bool oui = co_await et::confirmer(this, QStringLiteral("Confirmer la suppression"),
                                          QStringLiteral("Voulez-vous vraiment supprimer ce passager ?"),
                                          QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  setChargement(true);
  QString echec;
  try {
    co_await pd::supprimer(_enLigne, id);
  } catch (const std::exception& e) {
    echec = texteEchecPP(e);
  }
  if (!self) co_return;
  if (!echec.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur suppression: ") + echec;
    setChargement(false);
    et::message(this, QStringLiteral("Erreur: ") + echec, et::Ton::Echec);
    co_return;
  }
  et::message(this, QStringLiteral("Passager supprimé avec succès"), et::Ton::Ajout);
  co_await _loadPassagers();
}

QMenu* PassagersPage::menuCarte(int rang, QPoint global) {
  return et::menuCarte(
      this, _vue, _modele, rang, global, [this](const Row& ligne) { _showForm(ligne); },
      [this](qint64 id) { lancerTache(_deletePassager(id), QStringLiteral("Suppression du passager")); });
}
