#include "secteurs/banque_coop/operation_form_sheet.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/banque_coop/depot_coopec.h"
#include "secteurs/banque_coop/envoi_coopec.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace operationFormSheet {
namespace {
QCoro::Task<> envoisApresDepot(QString idtrans) {
  // The form is closed by now: its sends report on the console only. With the server back, the
  // transactions left over from earlier go too.
  const bool envoyee = co_await envoiCoopec::envoyerTransaction(nullptr, idtrans);
  if (envoyee) co_await envoiCoopec::renvoyerEnAttente();
}
}  // namespace
}  // namespace operationFormSheet

OperationFormSheet::OperationFormSheet(Row membre, Rows comptes, std::function<void()> onEnregistre,
                                       QWidget* parent)
    : QDialog(parent),
      _membre(std::move(membre)),
      _comptes(std::move(comptes)),
      _onEnregistre(std::move(onEnregistre)) {
  QVBoxLayout* l = feuilleCoopec::preparer(this, "OperationFormSheet");
  auto* titre = libelle::simple(QStringLiteral("Nouvelle opération"), this, "titre");
  l->addWidget(titre);
  _compte = bouton::simple(QStringLiteral("Sélectionner un compte  ▾"), this, "secondaire",
                           QStringLiteral("choisirCompte"), 44);
  connect(_compte, &QPushButton::clicked, this, &OperationFormSheet::choisirCompte);
  l->addWidget(_compte);
  auto* libelle = new QLabel(QStringLiteral("Montant *"), this);
  l->addWidget(libelle);
  _montantController = new QLineEdit(this);
  _montantController->setObjectName(QStringLiteral("montant"));
  _montantController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _montantController->setMinimumHeight(40);
  libelle->setBuddy(_montantController);
  l->addWidget(_montantController);
  _enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer"), this), "primaire",
                               QStringLiteral("enregistrer"), 44);
  connect(_enregistrer, &QPushButton::clicked, this, &OperationFormSheet::enregistrerOperation);
  l->addWidget(_enregistrer);
  clavier::premierFocus(this, _montantController);
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
  feuilleCoopec::placer(this);
  poserVoile(this);
}

void OperationFormSheet::choisir(const Row& compte) {
  _compteChoisi = compte;
  _comptaChoisi = compte.value(QStringLiteral("compta")).toString();
  _compte->setText(_comptaChoisi + QStringLiteral("  ▾"));
}

void OperationFormSheet::choisirCompte() {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("choisirUnCompte"));
  d->setWindowTitle(QStringLiteral("Choisir un compte"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(d);
  auto* titre = libelle::simple(QStringLiteral("Choisir un compte"), d, "titre");
  l->addWidget(titre);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeComptes"));
  for (const Row& c : _comptes)
    liste->addItem(c.value(QStringLiteral("compta")).toString() + QStringLiteral("\nDevise: ") +
                   c.value(QStringLiteral("devise")).toString());
  connect(liste, &QListWidget::itemClicked, d, [this, d, liste](QListWidgetItem* item) {
    choisir(_comptes.value(liste->row(item)));
    d->accept();
  });
  l->addWidget(liste);
  poserVoile(d);
  d->open();
}

void OperationFormSheet::enregistrerOperation() {
  if (_enregistre || _enregistrer->estOccupe()) return;
  const QString texte = _montantController->text();
  const lecteurNombre::MontantSaisi lu = depotCoopec::lireMontant(texte);
  QWidget* ecran = parentWidget();
  if (!lu) {
    erreurChamp::montrer(_montantController, lu.refus);
    BarreMessage::montrer(
        ecran, lecteurNombre::refusAvecRaison(QStringLiteral("Montant saisi invalide"), lu.refus), 4000);
    return;
  }
  if (_compteChoisi.isEmpty()) {
    BarreMessage::montrer(ecran, QStringLiteral("Veuillez sélectionner un compte"), 4000);
    return;
  }
  const double montant = *lu;
  _enregistrer->setOccupe(true);
  const depotCoopec::Issue issue =
      depotCoopec::enregistrer(_membre, _compteChoisi, montant, horloge::maintenant());
  _enregistrer->setOccupe(false);
  if (issue.etat == depotCoopec::Issue::Etat::CompteIntrouvable) {
    BarreMessage::montrer(ecran, QStringLiteral("Compte solde non trouvé"), 4000);
    return;
  }
  if (issue.etat == depotCoopec::Issue::Etat::Erreur) {
    qInfo().noquote() << QStringLiteral("Erreur lors de l'enregistrement: ") + issue.message;
    BarreMessage::montrer(ecran, QStringLiteral("Erreur: ") + issue.message, 4000);
    return;
  }
  _enregistre = true;
  BarreMessage::montrer(ecran, QStringLiteral("Dépôt enregistré avec succès!"), 4000);
  close();
  if (_onEnregistre) _onEnregistre();
  auto& p = PreferencesStore::instance();
  const QVariantMap transaction{
      {QStringLiteral("idtrans"), issue.idtrans},
      {QStringLiteral("nomMembre"), _membre.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                                        _membre.value(QStringLiteral("prenom")).toString()},
      {QStringLiteral("telephoneMembre"), _membre.value(QStringLiteral("telephone"))},
      {QStringLiteral("montant"), montant},
      {QStringLiteral("devise"), issue.solde.value(QStringLiteral("devise"))},
      {QStringLiteral("compte"), _comptaChoisi},
      {QStringLiteral("entreprise"), p.texte(QStringLiteral("entreprise"))},
      {QStringLiteral("adresse"), p.texte(QStringLiteral("adresse"))},
      {QStringLiteral("telephone"), p.texte(QStringLiteral("telephone"))},
      {QStringLiteral("meruva"), p.texte(QStringLiteral("meruva"))},
      {QStringLiteral("userAgent"), p.texte(QStringLiteral("nom"))}};
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("ImpressionCoopecScreen"),
              {{QStringLiteral("transaction"), transaction}, {QStringLiteral("estDuplicata"), false}});
  lancerTache(operationFormSheet::envoisApresDepot(issue.idtrans), QStringLiteral("envois dépôt coopec"));
}
