/*
 * Fetches the receipts of one child, lists them as cards and prints a chosen one again as a PDF. A
 * load fills the grouped receipts and also the school, pupil, guardian and fee situation, which a
 * reprint later copies into its document. The drawing is rebuilt whole from _loading, _message and
 * _recus, so these are set before redessiner is called. A reprint goes from the card's button to a
 * waiting dialog, then to the PDF, then to the choice of what to do with the file. The screen can
 * be destroyed during a wait, so the coroutines test a QPointer to it before they touch members
 * again.
 */
#include "secteurs/ecole/portail/parent_recus_screen.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// The waiting dialog of a reprint: neither a click outside nor the back key closes it.
class AttenteRecu : public QDialog {
 public:
  explicit AttenteRecu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("attenteRecu"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto* l = disposition::colonne(this, {28, 24, 28, 24});
    l->addWidget(new Anneau(36), 0, Qt::AlignCenter);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // QDialog's own handler rejects the dialog on Escape. Accepting the event here keeps it from
    // getting there; other keys pass through.
    if (e->key() == Qt::Key_Escape) return e->accept();
    QDialog::keyPressEvent(e);
  }
};
}  // namespace

ParentRecusScreen::ParentRecusScreen(const QString& telephone, const QString& idm, const QJsonObject& enfant,
                                     QWidget* parent)
    : QWidget(parent), _telephone(telephone), _idm(idm), _enfant(enfant) {
  setObjectName(QStringLiteral("ParentRecusScreen"));
  QHBoxLayout* droite = nullptr;
  // page gives the header's right-hand layout back through droite, so it has to run before the
  // refresh button is made.
  _corps = portailVues::page(this, QStringLiteral("Reçus"), 30, &droite);
  auto* rafraichir = portailVues::boutonRafraichir(this, droite);
  connect(rafraichir, &QAbstractButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("reçus parent")); });
  portailVues::auPremierAffichage(this, [this] { lancerTache(_load(), QStringLiteral("reçus parent")); });
  // The totals' green follows the theme.
  portailVues::suivreTheme(this, [this] { redessiner(); });
  clavier::retour(this);
  // _loading starts true, so this first drawing shows the waiting view before the first display
  // launches the load.
  redessiner();
}

// A missing, null or empty nom_complet gives "Apprenant", so callers never get an empty name.
QString ParentRecusScreen::_nom() const {
  const QString n = portail::texte(_enfant, QStringLiteral("nom_complet"));
  return n.isEmpty() ? QStringLiteral("Apprenant") : n;
}

QString ParentRecusScreen::_classe() const { return portail::texte(_enfant, QStringLiteral("classe_nom")); }

QCoro::Task<> ParentRecusScreen::_load() {
  QPointer<ParentRecusScreen> self(this);
  // Each load takes the next number and only the latest may write its result. If load 1 is still
  // waiting when load 2 starts, _demande is 2 and the answer of load 1 is dropped, whichever
  // arrives first.
  const quint64 demande = ++_demande;
  _loading = true;
  _message.clear();
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("get_recus"), _telephone,
      portail::champs(QStringLiteral("idm"), _idm, QStringLiteral("matricule"),
                      portail::texte(_enfant, QStringLiteral("matricule"))));
  // self comes first in the test because _demande is itself a member of the screen. A load that
  // was overtaken leaves _loading alone: the newer one will reset it.
  if (!self || demande != _demande) co_return;
  // An empty array is a success with no receipts. A "data" that is not an array, or that holds one
  // element other than an object, counts as a failure and shows "Connexion impossible." even when
  // the status was a success.
  const auto data = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  if (data) {
    _ecole = r.objet.value(QStringLiteral("ecole")).toObject();
    _apprenant = r.objet.value(QStringLiteral("apprenant")).toObject();
    _tuteur = portail::texte(r.objet, QStringLiteral("tuteur"));
    // The list is appended to, so the previous load's rows must go first. Unlike "data", elements
    // here that are not objects are skipped one by one.
    _situation.clear();
    for (const QJsonValue& v : r.objet.value(QStringLiteral("situation")).toArray())
      if (v.isObject()) _situation.append(v.toObject());
    _recus = recuParent::grouper(*data);
  } else {
    // The receipts of an earlier load stay in _recus, but redessiner tests the message first and
    // so hides them.
    _message = r.messageEchec();
  }
  _loading = false;
  redessiner();
}

void ParentRecusScreen::redessiner() {
  // The old view leaves the layout at once but is deleted only from the event loop, so a button of
  // that view whose click is still being handled is not destroyed under it.
  if (_vue) {
    _vue->hide();
    _vue->setParent(nullptr);
    _vue->deleteLater();
  }
  auto* v = new QWidget;
  auto* l = new QVBoxLayout(v);
  if (_loading) {
    l->addWidget(portailVues::chargement("chargementRecus"), 0, Qt::AlignCenter);
  } else if (!_message.isEmpty() || _recus.isEmpty()) {
    auto* m =
        portailVues::texte(_message.isEmpty() ? QStringLiteral("Aucun reçu pour cet apprenant.") : _message,
                           "messageRecus", "discret");
    m->setAlignment(Qt::AlignCenter);
    l->addWidget(m, 0, Qt::AlignCenter);
  } else {
    l->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* col = nullptr;
    auto* zone = portailVues::colonneDefilante("listeRecus", &col);
    for (const RecuParent& r : _recus) col->addWidget(_recuCard(r));
    col->addStretch();
    l->addWidget(zone);
  }
  _vue = v;
  _corps->layout()->addWidget(v);
  v->show();
}

QWidget* ParentRecusScreen::_recuCard(const RecuParent& r) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteRecu"));
  auto* l = disposition::ligne(carte, {16, 12, 16, 12});
  auto* textes = new QVBoxLayout;
  auto* tete = new QHBoxLayout;
  auto* numero = portailVues::texte(QStringLiteral("🧾 Reçu N° ") + r.facture, "numeroRecu");
  QFont gras = numero->font();
  gras.setBold(true);
  numero->setFont(gras);
  tete->addWidget(numero, 1);
  QStringList totaux;
  // Amounts in different currencies are never added up: each currency has its own total, and two
  // of them are joined with " + ".
  for (const auto& [devise, total] : r.totaux()) totaux << montants::formatMontant(total, devise);
  auto* somme = portailVues::texte(totaux.join(QStringLiteral(" + ")), "totauxRecu");
  somme->setWordWrap(false);
  somme->setFont(gras);
  somme->setStyleSheet(QStringLiteral("color: %1;")
                           .arg(theme::estSombre() ? QStringLiteral("#81C784") : QStringLiteral("#388E3C")));
  tete->addWidget(somme);
  textes->addLayout(tete);
  textes->addWidget(portailVues::texte(r.dateAffichee() + QStringLiteral("   •   ") + r.mode +
                                           QStringLiteral("   •   ") + QString::number(r.lignes.size()) +
                                           QStringLiteral(" frais"),
                                       "detailRecu", "discret"));
  l->addLayout(textes, 1);
  auto* b =
      bouton::simple(QStringLiteral("🖨 Réimprimer"), nullptr, "secondaire", QStringLiteral("reimprimer"));
  b->setAutoDefault(false);
  // The handler holds its own copy of the receipt, since a later load replaces _recus and a
  // reference into it would dangle.
  connect(b, &QPushButton::clicked, this,
          [this, r] { lancerTache(_reimprimer(r), QStringLiteral("reçu parent")); });
  l->addWidget(b, 0, Qt::AlignVCenter);
  return carte;
}

// Takes the receipt by value so that it lives in the coroutine across the waits. An exception and
// an empty path end in the same error message.
QCoro::Task<> ParentRecusScreen::_reimprimer(RecuParent recu) {
  QPointer<ParentRecusScreen> self(this);
  _attente = new AttenteRecu(window());
  poserVoile(_attente);
  _attente->open();
  QString fichier;
  try {
    fichier = co_await _genererEtProposer(recu);
  } catch (const std::exception&) {
    fichier.clear();
  }
  if (!self) co_return;
  // On success the dialog is already hidden and due for deletion, and a second deleteLater does no
  // harm. On failure this call is what removes it.
  if (_attente) _attente->deleteLater();
  if (fichier.isEmpty())
    portailVues::snack(this, QStringLiteral("Impossible de générer le reçu. Réessayez."),
                       portailVues::Ton::Erreur);
}

QCoro::Task<QString> ParentRecusScreen::_genererEtProposer(RecuParent recu) {
  QPointer<ParentRecusScreen> self(this);
  recuParent::Document d;
  // The members are copied before the wait below, so a reload that ends meanwhile cannot mix its
  // data into this receipt.
  d.ecole = _ecole;
  d.apprenant = _apprenant;
  d.enfant = _enfant;
  d.tuteur = _tuteur;
  d.situation = _situation;
  d.recu = recu;
  if (!recu.operation.isEmpty()) {
    // The situation of the receipt's own year; the last load's stands in when it cannot be had.
    const ReponsePortail r = co_await PortailParentClient::connecte(
        QStringLiteral("get_situation_frais"), _telephone,
        portail::champs(QStringLiteral("idm"), _idm, QStringLiteral("matricule"),
                        portail::texte(_enfant, QStringLiteral("matricule"))) +
            portail::champs(QStringLiteral("annee"), recu.operation));
    if (!self) co_return QString();
    const auto data = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
    // An empty list is still an answer and replaces the copied situation; only a failed or
    // malformed one leaves it.
    if (data) d.situation = *data;
  }
  d.maintenant = horloge::maintenant();
  const QByteArray pdf = recuParent::produire(d);
  const QString nom = QStringLiteral("recu_") + chemins::nomFichierSur(recu.facture);
  const QString fichier = rapportGenere::ecrireCopieTravail(pdf, nom);
  // An empty path means that no copy was written. The waiting dialog is then left for _reimprimer
  // to remove before it shows the error.
  if (fichier.isEmpty() || !self) co_return fichier;
  if (_attente) {
    _attente->hide();
    _attente->deleteLater();
  }
  // Launched rather than awaited, so _reimprimer gets the path without waiting for the user's
  // choice.
  lancerTache(_showFileOptions(fichier, nom), QStringLiteral("reçu parent"));
  co_return fichier;
}

QCoro::Task<> ParentRecusScreen::_showFileOptions(QString fichier, QString nom) {
  rapportGenere::Options o;
  o.titre = QStringLiteral("Reçu généré");
  o.boutons = {rapportGenere::Partager, rapportGenere::Afficher, rapportGenere::Sauvegarder};
  o.sauvegarde = [nom](const QString& copie) { return rapportGenere::sauvegarder(copie, nom); };
  co_await rapportGenere::proposer(QPointer<QWidget>(this), fichier, o);
}
