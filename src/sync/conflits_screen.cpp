/*
 * Shows the firm's open conflicts as a column of cards and lets the user mark one settled. The
 * first display, the refresh button, a settled conflict and a changed count from ConflitsOuverts
 * all lead to _charger, which fetches the list, keeps it in _conflits and has afficher rebuild the
 * cards. Loads can overlap, so _demande numbers them and the latest one alone may touch the
 * screen. The coroutines watch the widget through a QPointer, because it can be destroyed while
 * they wait.
 */
#include "sync/conflits_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <functional>

#include "core/conflits_ouverts.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/une_fois.h"
#include "ui/avis.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace conflitsScreen {
namespace {
QString texte(const QJsonObject& o, const char* cle) { return serveur::texte(o.value(QLatin1String(cle))); }

// "celui de Caissier 1", "celui d'Amani", "celui d'un autre poste".
QString celuiDe(const QString& qui) {
  if (qui.isEmpty()) return QStringLiteral("celui d'un autre poste");
  // Y and H count as vowels here, in both cases and with accents: "Hervé" gives "celui d'Hervé",
  // while a consonant or a digit takes "celui de ".
  static const QString voyelles = QStringLiteral("AEIOUYHÂÀÉÈÊÎÏÔÛaeiouyhâàéèêîïôû");
  return (voyelles.contains(qui.front()) ? QStringLiteral("celui d'") : QStringLiteral("celui de ")) + qui;
}

// Who did an occurrence and when it was made on its device; without the device's own time, when the
// server received it.
QString quiQuand(const QString& qui, const QString& faitLe, const QString& recuLe) {
  QString t = celuiDe(qui);
  if (!faitLe.isEmpty())
    t += QStringLiteral(", fait le ") + formatsDate::momentLisible(faitLe, formatsDate::kMomentA);
  else if (!recuLe.isEmpty())
    t += QStringLiteral(", reçu par le serveur le ") +
         formatsDate::momentLisible(recuLe, formatsDate::kMomentA);
  return t;
}

// Builds one card, owned by parent. regler is copied into the button's connection, whose context
// is ecran: the click does nothing more once the screen is gone.
QWidget* carteConflit(const QJsonObject& c, QWidget* parent, QObject* ecran,
                      const std::function<void(qint64)>& regler) {
  const qint64 id = c.value(QStringLiteral("id")).toInteger();
  QFrame* f = carte::cadre(parent, QStringLiteral("conflit_%1").arg(id));
  auto* l = disposition::colonne(f, {16, 12, 16, 12}, 4);
  l->addWidget(libelle::gras(texte(c, "libelle"), f));
  // The wording in chose_en_mots comes first, then nom_chose; when both are empty the card has no
  // such line.
  const QString enMots =
      texte(c, "chose_en_mots").isEmpty() ? texte(c, "nom_chose") : texte(c, "chose_en_mots");
  if (!enMots.isEmpty()) l->addWidget(libelle::enveloppe(enMots, f, {}, QStringLiteral("choseConflit")));
  const QString devise = texte(c, "devise");
  // An amount that is missing or cannot be read leaves the line out, while an amount of 0 is still
  // shown.
  if (const std::optional<double> montant = lecteurNombre::valeur(c.value(QStringLiteral("montant"))))
    l->addWidget(libelle::simple(QStringLiteral("Montant : ") + montants::formatMontant(*montant, devise), f,
                                 {}, QStringLiteral("montantConflit")));
  l->addWidget(
      libelle::enveloppe(QStringLiteral("Refusé : ") +
                             quiQuand(texte(c, "utilisateur"), texte(c, "fait_le"), texte(c, "moment")),
                         f, {}, QStringLiteral("perdantConflit")));
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Gardé : ") +
          quiQuand(texte(c, "gagnant_utilisateur"), texte(c, "gagnant_fait_le"), texte(c, "gagnant_moment")),
      f, {}, QStringLiteral("gagnantConflit")));
  l->addWidget(libelle::enveloppe(QStringLiteral("À faire : ") + uneFois::aFaire(texte(c, "evenement")), f,
                                  "discret", QStringLiteral("aFaireConflit")));
  auto* b = bouton::simple(QStringLiteral("Marquer comme réglé"), f, "secondaire",
                           QStringLiteral("regler_%1").arg(id));
  QObject::connect(b, &QPushButton::clicked, ecran, [regler, id] { regler(id); });
  l->addWidget(b, 0, Qt::AlignLeft);
  return f;
}
}  // namespace
}  // namespace conflitsScreen

ConflitsScreen::ConflitsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ConflitsScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  const BarreRetour br = barreRetour(this, QStringLiteral("retourConflits"), [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  br.ligne->addWidget(libelle::enveloppe(QStringLiteral("Conflits à régler"), br.barre, "titre"), 1);
  _actualiser = bouton::simple(QStringLiteral("Actualiser"), br.barre, "secondaire",
                               QStringLiteral("actualiserConflits"));
  connect(_actualiser, &QPushButton::clicked, this,
          [this] { lancerTache(_charger(), QStringLiteral("Conflits")); });
  br.ligne->addWidget(_actualiser);
  racine->addWidget(br.barre);

  auto* contenu = new QWidget(this);
  auto* lc = disposition::colonne(contenu, {16, 12, 16, 12}, 8);
  lc->addWidget(libelle::enveloppe(
      QStringLiteral(
          "Ce qui ne se fait qu'une fois (un paiement de carte, une prestation, un siège, un départ) "
          "a été fait sur deux postes sans connexion. Le serveur a gardé le premier ; réglez le second "
          "(remboursement, annulation) puis marquez-le réglé : tous les postes le voient."),
      contenu, "discret", QStringLiteral("explicationConflits")));
  _notice =
      libelle::enveloppe(QStringLiteral("Chargement…"), contenu, "encadre", QStringLiteral("noticeConflits"));
  lc->addWidget(_notice);
  auto* zone = defilement::zone(contenu, QStringLiteral("defilementConflits"));
  auto* liste = surface::fond(zone, "transparent", QStringLiteral("listeConflits"));
  _liste = disposition::colonne(liste, {0, 0, 0, 8}, 8);
  // This stretch stays the last item of the column and pushes the cards to the top. afficher
  // relies on it: it empties the layout down to one item and inserts the cards before it.
  _liste->addStretch(1);
  zone->setWidget(liste);
  lc->addWidget(zone, 1);
  racine->addWidget(contenu, 1);
  _actualiser->setFocus();
  // A reception that finds another count than the list shown brings the list up to date.
  connect(&ConflitsOuverts::instance(), &ConflitsOuverts::change, this, [this](int n) {
    // The button is off while a load runs: that load's own answer set the count.
    if (_charge && _actualiser->isEnabled() && n != _conflits.size())
      lancerTache(_charger(), QStringLiteral("Conflits"));
  });
}

// Loads on the first display alone; coming back to the same screen keeps the list, which the
// refresh button and the count signal bring up to date.
void ConflitsScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (_charge) return;
  _charge = true;
  lancerTache(_charger(), QStringLiteral("Conflits"));
}

QCoro::Task<> ConflitsScreen::_charger() {
  QPointer<ConflitsScreen> self(this);
  // If load 1 is still waiting when load 2 starts, _demande becomes 2; the answer to load 1 then
  // finds 1 != 2 and is dropped, whichever of them comes back first.
  const int demande = ++_demande;
  _actualiser->setEnabled(false);
  QString erreur;
  QList<QJsonObject> l;
  try {
    l = co_await uneFois::conflits();
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // self is tested first, because _demande is a member and cannot be read once the screen is
  // destroyed. A replaced load also leaves the button off: the newer load turns it on again.
  if (!self || demande != _demande) co_return;  // a newer load replaced this one
  _actualiser->setEnabled(true);
  if (!erreur.isEmpty()) {
    // The cards and _conflits stay as they were, so a failed refresh does not empty a list already
    // read.
    _notice->setText(QStringLiteral("La liste des conflits n'a pas pu être lue : ") + erreur);
    _notice->show();
    co_return;
  }
  _conflits = l;
  afficher();
}

QCoro::Task<> ConflitsScreen::_regler(qint64 id) {
  QPointer<ConflitsScreen> self(this);
  try {
    co_await uneFois::regler(id);
  } catch (const std::exception& e) {
    // window() belongs to the screen, so the error can be shown only while the screen still
    // exists.
    if (self) Avis::erreur(texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Conflit marqué comme réglé."), 3000, window());
  // The list is read again from the server instead of removing one card, which also brings in what
  // other devices have settled meanwhile.
  co_await _charger();
}

void ConflitsScreen::afficher() {
  while (_liste->count() > 1) {
    QLayoutItem* it = _liste->takeAt(0);
    if (QWidget* w = it->widget()) {
      // Hidden at once because deleteLater waits for the event loop; until then the old card would
      // still be drawn over the new ones.
      w->hide();
      w->deleteLater();
    }
    // takeAt hands over the layout item but not its widget, so the two are freed separately.
    delete it;
  }
  _notice->setText(ConflitsOuverts::enMots(static_cast<int>(_conflits.size())));
  QWidget* porteur = _liste->parentWidget();
  int rang = 0;
  for (const QJsonObject& c : _conflits)
    _liste->insertWidget(rang++, conflitsScreen::carteConflit(c, porteur, this, [this](qint64 id) {
                           // Runs on the click, with the id the card was built with and not its
                           // position in the list, which a reload may change.
                           lancerTache(_regler(id), QStringLiteral("Conflit réglé"));
                         }));
}
