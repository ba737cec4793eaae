#include "secteurs/salon/coiffeurs_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clients/cadre_registre.h"
#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/echange_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "ui/bouton_ajouter.h"

namespace {
const QString kTacheCS = QStringLiteral("Coiffeurs");

// A database failure of an add, edit or delete shows nothing; the list keeps what it showed.
template <class F>
bool essayerCS(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur coiffeurs: ") + texteErreur(e);
    return false;
  }
}
}  // namespace

CoiffeursScreen::CoiffeursScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CoiffeursScreen"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  QMenu* menu = nullptr;
  racine->addWidget(cadreSalon::barre(this, QStringLiteral("Coiffeurs"), &_succursale, &menu));
  menu->addAction(QStringLiteral("Importer les Coiffeurs"), this,
                  [this] { lancerTache(_importerCoiffeurs(), kTacheCS); });
  menu->addAction(QStringLiteral("Exporter les Coiffeurs"), this,
                  [this] { lancerTache(_exporterCoiffeurs(), kTacheCS); });
  auto* zone = new QWidget(this);
  auto* lz = new QVBoxLayout(zone);
  lz->setContentsMargins(16, 10, 16, 0);
  _recherche = cadreSalon::recherche(zone, QStringLiteral("Rechercher par nom ou téléphone..."));
  lz->addWidget(_recherche);
  racine->addWidget(zone);
  const cadreRegistre::Liste liste = cadreRegistre::liste(
      this,
      [](QWidget* porteur) {
        auto* vide = cadreSalon::libelle(QStringLiteral("Aucun coiffeur trouvé"), "discret", porteur);
        vide->setObjectName(QStringLiteral("aucunCoiffeur"));
        return vide;
      },
      Qt::AlignHCenter);
  _pile = liste.pile;
  _cartes = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un coiffeur"));
  connect(_ajouter, &QPushButton::clicked, this, &CoiffeursScreen::_showAddCoiffeurDialog);
  connect(_recherche, &QLineEdit::textChanged, this, &CoiffeursScreen::_filterCoiffeurs);

  _succursale->setText(preference::nomSuccursale());
  salonDonnees::verifierTableCoiffeurs();
  _loadCoiffeurs();
  _recherche->setFocus();
}

void CoiffeursScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

void CoiffeursScreen::_loadCoiffeurs() {
  if (!essayerCS([this] { _coiffeurs = salonDonnees::coiffeursActifs(salonDonnees::contexte()); })) return;
  _affiches = _coiffeurs;
  dessiner();
}

void CoiffeursScreen::_filterCoiffeurs() {
  _affiches = salonDonnees::filtrerCoiffeurs(_coiffeurs, _recherche->text());
  dessiner();
}

void CoiffeursScreen::setOccupe(bool oui) {
  _occupe = oui;
  dessiner();
}

void CoiffeursScreen::dessiner() {
  cadreRegistre::vider(_cartes);
  for (const Row& l : _affiches) {
    auto* c = new QPushButton;
    c->setObjectName(QStringLiteral("coiffeur") + salonDonnees::texte(l, "id"));
    c->setProperty("role", "carte");
    c->setMinimumHeight(58);
    auto* lc = new QHBoxLayout(c);
    lc->setContentsMargins(14, 8, 8, 8);
    auto* textes = new QVBoxLayout;
    auto* nom = cadreSalon::libelle(salonDonnees::texte(l, "nom"), nullptr, c);
    QFont f = nom->font();
    f.setBold(true);
    nom->setFont(f);
    textes->addWidget(nom);
    if (!salonDonnees::texte(l, "telephone").isEmpty())
      textes->addWidget(cadreSalon::libelle(salonDonnees::texte(l, "telephone"), "discret", c));
    lc->addLayout(textes, 1);
    auto* suppr = new QPushButton(QStringLiteral("🗑"), c);
    suppr->setObjectName(QStringLiteral("supprimer"));
    suppr->setProperty("role", "danger");
    suppr->setToolTip(QStringLiteral("Supprimer"));
    suppr->setFixedSize(36, 36);
    lc->addWidget(suppr);
    connect(c, &QPushButton::clicked, this, [this, l] { _showEditCoiffeurDialog(l); });
    const qint64 id = l.value(QStringLiteral("id")).toLongLong();
    connect(suppr, &QPushButton::clicked, this,
            [this, id] { lancerTache(_showDeleteConfirmationDialog(id), kTacheCS); });
    _cartes->addWidget(c);
  }
  _vide->setVisible(_affiches.isEmpty());
  _pile->setCurrentIndex(_occupe ? 0 : 1);
}

void CoiffeursScreen::dialogue(const Row* ligne) {
  QVBoxLayout* l = nullptr;
  QDialog* d = cadreSalon::dialogue(
      this, ligne ? QStringLiteral("dialogueModif") : QStringLiteral("dialogueAjout"),
      ligne ? QStringLiteral("Modifier le coiffeur") : QStringLiteral("Ajouter un coiffeur"), &l);
  QLineEdit* nom = cadreSalon::champ(l, d, QStringLiteral("Nom"), "nom",
                                     ligne ? salonDonnees::texte(*ligne, "nom") : QString());
  nom->setPlaceholderText(QStringLiteral("Nom *"));
  QLineEdit* tel = cadreSalon::champ(l, d, QStringLiteral("Téléphone"), "telephone",
                                     ligne ? salonDonnees::texte(*ligne, "telephone") : QString());
  tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  QPushButton* ok = cadreSalon::boutons(d, l, ligne ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"),
                                        ligne ? "modifier" : "ajouterCoiffeur");
  const qint64 id = ligne ? ligne->value(QStringLiteral("id")).toLongLong() : 0;
  connect(ok, &QPushButton::clicked, this, [this, d, nom, tel, id, ajout = ligne == nullptr] {
    const QString n = nom->text(), t = tel->text();
    d->accept();  // closes at once, whatever the outcome
    if (ajout)
      _addCoiffeur(n, t);
    else
      _updateCoiffeur(id, n, t);
  });
  d->open();
  nom->setFocus();
}

void CoiffeursScreen::_showAddCoiffeurDialog() { dialogue(nullptr); }
void CoiffeursScreen::_showEditCoiffeurDialog(const Row& ligne) { dialogue(&ligne); }

void CoiffeursScreen::_addCoiffeur(const QString& nom, const QString& telephone) {
  salonDonnees::IssueCoiffeur issue{};
  if (!essayerCS([&] { issue = salonDonnees::ajouterCoiffeur(nom, telephone); })) return;
  using I = salonDonnees::IssueCoiffeur;
  if (issue == I::NomVide) return cadreSalon::message(this, QStringLiteral("Le nom est obligatoire"), true);
  if (issue == I::Doublon) return cadreSalon::message(this, QStringLiteral("Ce coiffeur existe déjà"), true);
  _loadCoiffeurs();
  cadreSalon::message(this, QStringLiteral("Coiffeur ajouté avec succès"));
}

void CoiffeursScreen::_updateCoiffeur(qint64 id, const QString& nom, const QString& telephone) {
  salonDonnees::IssueCoiffeur issue{};
  if (!essayerCS([&] { issue = salonDonnees::modifierCoiffeur(id, nom, telephone); })) return;
  if (issue == salonDonnees::IssueCoiffeur::NomVide)
    return cadreSalon::message(this, QStringLiteral("Le nom est obligatoire"), true);
  _loadCoiffeurs();
  cadreSalon::message(this, QStringLiteral("Coiffeur modifié avec succès"));
}

void CoiffeursScreen::_deleteCoiffeur(qint64 id) {
  if (!essayerCS([id] { salonDonnees::supprimerCoiffeur(id); })) return;
  _loadCoiffeurs();
  cadreSalon::message(this, QStringLiteral("Coiffeur supprimé avec succès"));
}

QCoro::Task<> CoiffeursScreen::_showDeleteConfirmationDialog(qint64 id) {
  QPointer<CoiffeursScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmation"),
      QStringLiteral("Voulez-vous vraiment supprimer ce coiffeur ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"), "danger");
  if (oui && self) _deleteCoiffeur(id);
}

QCoro::Task<> CoiffeursScreen::_exporterCoiffeurs() {
  QPointer<CoiffeursScreen> self(this);
  setOccupe(true);
  const echangeSalon::Issue r = co_await echangeSalon::_exporterCoiffeurs();
  if (!self) co_return;
  setOccupe(false);
  cadreSalon::message(this, r.message, !r.succes);
}

QCoro::Task<> CoiffeursScreen::_importerCoiffeurs() {
  QPointer<CoiffeursScreen> self(this);
  setOccupe(true);
  const echangeSalon::Issue r = co_await echangeSalon::_importerCoiffeurs();
  if (!self) co_return;
  setOccupe(false);
  // Rows merged before a failure stay: the list shows them either way.
  _loadCoiffeurs();
  cadreSalon::message(this, r.message, !r.succes);
}
