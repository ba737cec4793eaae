/*
 * Shows a searchable bottom sheet of accounts and gives the caller the outcome as a ChoixParrain.
 * choisirParrain() opens the sheet, waits for it to finish, copies the answer out and then has the
 * service check the pair for a loop. Inside the sheet, a text change runs relancer(), which
 * numbers a search and starts chercher(), which in turn ends in afficher(). List rows and _comptes
 * share the same order, and that is how an activated row becomes an account.
 */
#include "fidelite/fidelite_parrain_picker.h"

#include <qcoro/qcorosignal.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/taches.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_service.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/police.h"
#include "ui/voile.h"

namespace ef = elementsFidelite;

namespace {
// A QPointer, so it falls back to null by itself when the sheet is destroyed, and ouverte() then
// gives null.
QPointer<FeuilleParrain> feuilleParrainOuverte;
}  // namespace

FeuilleParrain::FeuilleParrain(QWidget* parent, QString filleulIu, const QString& titre)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), _filleulIu(std::move(filleulIu)) {
  setObjectName(QStringLiteral("feuilleParrain"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(titre);
  setModal(true);

  auto* col = disposition::colonne(this, {16, 16, 16, 16}, 12);
  auto* entete = new QLabel(titre);
  entete->setObjectName(QStringLiteral("titreFeuilleParrain"));
  entete->setTextFormat(Qt::PlainText);
  entete->setProperty("role", "titre");
  col->addWidget(entete);

  _recherche =
      ef::champRecherche(QStringLiteral("rechercheParrain"), QStringLiteral("Nom, téléphone ou numéro"));
  col->addWidget(_recherche);

  _zone = ef::pileAttente();
  auto* vide = new QLabel(QStringLiteral(
      "Aucun compte trouvé. Sans parrain, les parts qui leur reviendraient restent à l'entreprise."));
  vide->setObjectName(QStringLiteral("aucunCompteParrain"));
  vide->setAlignment(Qt::AlignCenter);
  vide->setWordWrap(true);
  vide->setProperty("role", "discret");
  _liste = new QListWidget;
  _liste->setObjectName(QStringLiteral("listeParrains"));
  _liste->setUniformItemSizes(true);
  _liste->setSpacing(2);
  _zone->addWidget(vide);
  _zone->addWidget(_liste);
  col->addWidget(_zone, 1);

  auto* aucun =
      bouton::simple(QStringLiteral("Aucun parrain"), nullptr, "lien", QStringLiteral("boutonAucunParrain"));
  // In a QDialog, Enter in the search field can press an auto-default button; without this it
  // could answer "Aucun parrain" while the user is still typing.
  aucun->setAutoDefault(false);
  col->addWidget(aucun, 0, Qt::AlignLeft);

  connect(aucun, &QPushButton::clicked, this, [this] {
    _aucun = true;
    accept();
  });
  connect(_liste, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // The row number indexes _comptes, so afficher() must keep adding items in that order, without
    // skipping any.
    const int i = _liste->row(item);
    if (i < 0 || i >= _comptes.size()) return;
    _choisi = _comptes.at(i);
    accept();
  });
  // Signal to signal: one click then takes the same path as keyboard activation.
  connect(_liste, &QListWidget::itemClicked, _liste, &QListWidget::itemActivated);
  connect(_recherche, &QLineEdit::textChanged, this, &FeuilleParrain::relancer);
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);
}

void FeuilleParrain::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown more than once; the flag keeps the opening search to the first time.
  if (!_premiereLancee) {
    _premiereLancee = true;
    relancer();
  }
}

void FeuilleParrain::relancer() {
  // The waiting page stays up until the latest search answers; _chargement goes back to false only
  // in chercher().
  _chargement = true;
  _zone->setCurrentIndex(0);
  lancerTache(chercher(_recherche->text(), ++_demandes), QStringLiteral("Recherche du parrain"));
}

QCoro::Task<> FeuilleParrain::chercher(QString texte, int numero) {
  QPointer<FeuilleParrain> self(this);
  QList<CompteFidelite> comptes;
  try {
    comptes = co_await FideliteService::chercher(texte);
  } catch (const std::exception&) {
    // A failed search ends like one without results: the empty page shows, with no error message.
    comptes.clear();
  }
  // Only the latest search shows: an older answer arriving last would contradict the field.
  if (!self || numero != _demandes) co_return;
  // An account can't sponsor itself, so it is taken out before the rows are built. With no
  // _filleulIu given, the results stay whole.
  if (!_filleulIu.isEmpty()) comptes.removeIf([this](const CompteFidelite& c) { return c.iu == _filleulIu; });
  _comptes = comptes;
  _chargement = false;
  afficher();
}

void FeuilleParrain::afficher() {
  _liste->clear();
  for (const CompteFidelite& c : _comptes) {
    const QString sous =
        c.telephone.trimmed().isEmpty() ? QStringLiteral("numéro ") + c.numero : c.telephone.trimmed();
    auto* item = new QListWidgetItem(_liste);
    item->setText(c.client + QLatin1Char('\n') + sous);  // read by assistive tools and tests
    // The item keeps its text for those readers, but the row widget laid over it draws the visible
    // labels; opaque text would show through behind them.
    item->setForeground(Qt::transparent);
    item->setSizeHint(QSize(0, 56));
    auto* ligne = new QWidget;
    // Clicks must fall through to the list, or itemClicked would not fire for a row covered by
    // this widget.
    ligne->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* col = disposition::colonne(ligne, {12, 6, 12, 6}, 2);
    auto* nom = new QLabel(c.client);
    nom->setTextFormat(Qt::PlainText);
    police::gras(nom);
    auto* detail = new QLabel(sous);
    detail->setTextFormat(Qt::PlainText);
    detail->setProperty("role", "discret");
    col->addWidget(nom);
    col->addWidget(detail);
    _liste->setItemWidget(item, ligne);
  }
  // Page 0 is the waiting page set by relancer(), 1 the "no account" text and 2 the list,
  // following the order of the addWidget calls in the constructor.
  _zone->setCurrentIndex(_comptes.isEmpty() ? 1 : 2);
}

FeuilleParrain* FeuilleParrain::ouverte() { return feuilleParrainOuverte.data(); }

QCoro::Task<ChoixParrain> choisirParrain(QWidget* contexte, QString filleulIu, QString titre) {
  QPointer<FeuilleParrain> f = new FeuilleParrain(contexte, filleulIu, titre);
  feuilleParrainOuverte = f;
  if (QWidget* fenetre = contexte ? contexte->window() : nullptr) {
    // Seven tenths of the window's height plus 32, and at most 640 wide: a window of 1000 by 800
    // gives a sheet of 640 by 592.
    const int h = fenetre->height() * 7 / 10 + 32;
    const int w = std::min(fenetre->width(), 640);
    poserEnBas(f, fenetre, QSize(w, h));
  }
  poserVoile(f);
  f->open();
  co_await qCoro(f.data(), &QDialog::finished);
  // Another sheet may have been opened during the wait; its pointer must stay.
  if (feuilleParrainOuverte == f) feuilleParrainOuverte.clear();
  ChoixParrain choix;
  if (f) {
    // Both answers are copied before deleteLater(). A sheet closed without a choice leaves compte
    // empty and aucunParrain false.
    choix.compte = f->choisi();
    choix.aucunParrain = f->aucunParrain();
    f->deleteLater();
  }
  if (choix.compte && !filleulIu.isEmpty()) {
    const QString parrainIu = choix.compte->iu;
    std::optional<QString> motif;
    try {
      motif = co_await FideliteService::motifSiBoucle(filleulIu, parrainIu);
    } catch (const std::exception&) {
      // When the check itself throws there is no reason to refuse, and the chosen account is
      // returned.
      motif.reset();
    }
    if (motif) {
      // compte and refus are never both set, so a caller that sees an account has no refusal to
      // look for.
      choix.compte.reset();
      choix.refus = motif;
    }
  }
  co_return choix;
}
