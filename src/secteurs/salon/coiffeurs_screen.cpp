#include "secteurs/salon/coiffeurs_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/echange_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"

CoiffeursScreen::CoiffeursScreen(QWidget* parent)
    : RegistreSalon({.titre = QStringLiteral("Coiffeurs"),
                     .indication = QStringLiteral("Rechercher par nom ou téléphone..."),
                     .vide = QStringLiteral("Aucun coiffeur trouvé"),
                     .nomVide = QStringLiteral("aucunCoiffeur"),
                     .ajout = QStringLiteral("Ajouter un coiffeur"),
                     .pluriel = QStringLiteral("Coiffeurs"),
                     .erreur = QStringLiteral("Erreur coiffeurs: "),
                     .tache = QStringLiteral("Coiffeurs"),
                     .questionSuppression = QStringLiteral("Voulez-vous vraiment supprimer ce coiffeur ?"),
                     .importer = echangeSalon::_importerCoiffeurs,
                     .exporter = echangeSalon::_exporterCoiffeurs},
                    parent) {
  setObjectName(QStringLiteral("CoiffeursScreen"));
  recharger();
  suiviReception::suivre(this, {QStringLiteral("coiffeurs")}, [this] { recharger(); });
  _recherche->setFocus();
}

void CoiffeursScreen::recharger() {
  if (!essayer([this] { _coiffeurs = salonDonnees::coiffeursActifs(salonDonnees::contexte()); })) return;
  _affiches = _coiffeurs;
  dessiner();
}

void CoiffeursScreen::filtrer() {
  _affiches = salonDonnees::filtrerCoiffeurs(_coiffeurs, _recherche->text());
  dessiner();
}

void CoiffeursScreen::dessiner() {
  dessinerCartes(_affiches, [this](const Row& l) {
    auto* c = new QPushButton;
    c->setObjectName(QStringLiteral("coiffeur") + salonDonnees::texte(l, "id"));
    c->setProperty("role", "carte");
    c->setMinimumHeight(58);
    auto* lc = disposition::ligne(c, {14, 8, 8, 8});
    auto* textes = new QVBoxLayout;
    textes->addWidget(nomCarte(salonDonnees::texte(l, "nom"), c));
    if (!salonDonnees::texte(l, "telephone").isEmpty())
      textes->addWidget(cadreSalon::libelle(salonDonnees::texte(l, "telephone"), "discret", c));
    lc->addLayout(textes, 1);
    const qint64 id = l.value(QStringLiteral("id")).toLongLong();
    lc->addWidget(boutonSupprimer(c, [this, id] { return _showDeleteConfirmationDialog(id); }));
    connect(c, &QPushButton::clicked, this, [this, l] { _showEditCoiffeurDialog(l); });
    return c;
  });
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
  if (!essayer([&] { issue = salonDonnees::ajouterCoiffeur(nom, telephone); })) return;
  using I = salonDonnees::IssueCoiffeur;
  if (issue == I::NomVide) return cadreSalon::message(this, QStringLiteral("Le nom est obligatoire"), true);
  if (issue == I::Doublon) return cadreSalon::message(this, QStringLiteral("Ce coiffeur existe déjà"), true);
  recharger();
  cadreSalon::message(this, QStringLiteral("Coiffeur ajouté avec succès"));
}

void CoiffeursScreen::_updateCoiffeur(qint64 id, const QString& nom, const QString& telephone) {
  salonDonnees::IssueCoiffeur issue{};
  if (!essayer([&] { issue = salonDonnees::modifierCoiffeur(id, nom, telephone); })) return;
  if (issue == salonDonnees::IssueCoiffeur::NomVide)
    return cadreSalon::message(this, QStringLiteral("Le nom est obligatoire"), true);
  recharger();
  cadreSalon::message(this, QStringLiteral("Coiffeur modifié avec succès"));
}

void CoiffeursScreen::_deleteCoiffeur(qint64 id) {
  if (!essayer([id] { salonDonnees::supprimerCoiffeur(id); })) return;
  recharger();
  cadreSalon::message(this, QStringLiteral("Coiffeur supprimé avec succès"));
}

QCoro::Task<> CoiffeursScreen::_showDeleteConfirmationDialog(qint64 id) {
  return confirmerSuppression([this, id] { _deleteCoiffeur(id); });
}
