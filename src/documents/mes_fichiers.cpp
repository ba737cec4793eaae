#include "documents/mes_fichiers.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <QAbstractListModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/chemins.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/taches.h"
#include "documents/elements_documents.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/saisie.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace fichiersPdf {
QString dossier() { return QDir(chemins::dossierDocuments()).filePath(QStringLiteral("Quovane")); }

QList<FichierPdf> lister(const QString& dossier) {
  const QFileInfo info(dossier);
  if (!info.exists()) return {};
  if (!info.isDir() || !info.isReadable())
    throw std::runtime_error(QStringLiteral("Accès refusé au dossier %1").arg(dossier).toStdString());
  QList<FichierPdf> fichiers;
  const QFileInfoList entrees =
      QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  for (const QFileInfo& f : entrees) {
    const QString nom = f.fileName();
    const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
    // Exactly ".pdf": a name in upper case is not one of ours.
    if (point < 0 || QStringView(nom).mid(point) != QLatin1String(".pdf")) continue;
    fichiers.append({f.absoluteFilePath(), nom, f.lastModified(), f.size()});
  }
  std::stable_sort(fichiers.begin(), fichiers.end(),
                   [](const FichierPdf& a, const FichierPdf& b) { return a.modifie > b.modifie; });
  return fichiers;
}

QList<FichierPdf> filtrer(const QList<FichierPdf>& tous, const QString& texte) {
  const QString t = texte.toLower();
  if (t.isEmpty()) return tous;
  QList<FichierPdf> r;
  for (const auto& f : tous)
    if (f.nom.toLower().contains(t)) r.append(f);
  return r;
}

}  // namespace fichiersPdf

class ModeleFichiersPdf : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void remplir(QList<FichierPdf> f) {
    beginResetModel();
    _fichiers = std::move(f);
    endResetModel();
  }
  const FichierPdf& fichier(int i) const { return _fichiers[i]; }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(_fichiers.size());
  }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= _fichiers.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return _fichiers[i.row()].nom;
    return {};
  }

 private:
  QList<FichierPdf> _fichiers;
};

// The file's card: icon, name, date and size, then share and delete.
class DelegueFichierPdf : public QStyledItemDelegate {
 public:
  enum class Zone { carte, partager, supprimer };
  static constexpr int kHauteur = 92;

  DelegueFichierPdf(ModeleFichiersPdf* modele, QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele) {}

  static QRect carte(const QRect& r) { return r.adjusted(8, 4, -8, -4); }
  static QRect boutonSupprimer(const QRect& r) {
    const QRect c = carte(r);
    return QRect(c.right() - 12 - 40, c.center().y() - 20, 40, 40);
  }
  static QRect boutonPartager(const QRect& r) { return boutonSupprimer(r).translated(-44, 0); }
  static Zone zone(const QRect& r, const QPoint& p) {
    if (boutonSupprimer(r).contains(p)) return Zone::supprimer;
    if (boutonPartager(r).contains(p)) return Zone::partager;
    return Zone::carte;
  }

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return QSize(o.rect.width(), kHauteur);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    const FichierPdf& f = _modele->fichier(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect cadre = carte(o.rect);
    // Raised by 2 points: a soft shadow under the card.
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, theme::estSombre() ? 90 : 28));
    p->drawRoundedRect(QRectF(cadre).translated(0, 2), 10, 10);
    const bool survol = o.state & QStyle::State_MouseOver;
    p->setBrush(survol ? c.survol : c.surface);
    p->setPen(QPen(c.separateur, 1));
    p->drawRoundedRect(QRectF(cadre).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (o.state & QStyle::State_HasFocus) {
      p->setPen(QPen(c.anneau, 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(cadre).adjusted(1, 1, -1, -1), 10, 10);
    }
    const QRect interieur = cadre.adjusted(12, 12, -12, -12);
    p->save();
    p->translate(interieur.left(), interieur.center().y() - 25);
    dessinerIconeDocument(IconeDocument::pdf, *p, QSizeF(50, 50), theme::accent());
    p->restore();
    const int xTexte = interieur.left() + 50 + 12;
    const int largeur = boutonPartager(o.rect).left() - 8 - xTexte;
    QFont gras = o.font;
    gras.setBold(true);
    gras.setPointSizeF(o.font.pointSizeF() * 1.05);
    p->setFont(gras);
    p->setPen(c.texte);
    const QFontMetrics mg(gras);
    int y = interieur.top() + mg.ascent();
    p->drawText(xTexte, y, mg.elidedText(f.nom, Qt::ElideRight, largeur));
    QFont petit = o.font;
    petit.setPointSizeF(o.font.pointSizeF() * 0.88);
    p->setFont(petit);
    p->setPen(c.discret);
    const QFontMetrics mp(petit);
    y += mg.descent() + 4 + mp.ascent();
    p->drawText(xTexte, y, f.modifie.toString(formatsDate::kMoment));
    y += mp.height();
    p->drawText(xTexte, y, montants::formatQuantiteFr(f.taille / 1024.0) + QStringLiteral(" KB"));
    for (const auto& [r, icone, couleur] :
         {std::tuple{boutonPartager(o.rect), IconeDocument::partager, theme::accent()},
          std::tuple{boutonSupprimer(o.rect), IconeDocument::poubelle, c.erreur}}) {
      p->save();
      p->translate(r.center() - QPoint(12, 12));
      dessinerIconeDocument(icone, *p, QSizeF(24, 24), couleur);
      p->restore();
    }
    p->restore();
  }

 private:
  ModeleFichiersPdf* _modele;
};

namespace {
QString guillemetsMesFichiers(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }

// The files, or the failure's text (exceptions do not cross the worker's border).
QFuture<std::pair<QList<FichierPdf>, QString>> listerAuLoinFichiers(const QString& dossier) {
  return QtConcurrent::run([dossier] {
    try {
      return std::pair<QList<FichierPdf>, QString>(fichiersPdf::lister(dossier), {});
    } catch (const std::exception& e) {
      return std::pair<QList<FichierPdf>, QString>({}, QString::fromUtf8(e.what()));
    }
  });
}
}  // namespace

MesFichiers::MesFichiers(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MesFichiers"));
  auto* racine = disposition::colonne(this, {}, 0);
  auto barre = elementsDocuments::barre(this, QStringLiteral("Fichiers Sauvegardés"));
  barre.ligne->addWidget(elementsDocuments::logo(barre.cadre, 35));
  connect(barre.retour, &QToolButton::clicked, this, [this] { elementsDocuments::retour(this); });
  racine->addWidget(barre.cadre);

  auto* zoneRecherche = new QWidget(this);
  auto* lr = disposition::ligne(zoneRecherche, {8, 8, 8, 8});
  _recherche = saisie::champ(zoneRecherche, QStringLiteral("rechercheFichiers"),
                             QStringLiteral("Rechercher un fichier..."));
  _recherche->addAction(iconeDocument(IconeDocument::recherche), QLineEdit::LeadingPosition);
  _recherche->setClearButtonEnabled(true);
  _recherche->setMinimumHeight(40);
  lr->addWidget(_recherche);
  racine->addWidget(zoneRecherche);

  _corps = new QStackedWidget(this);
  auto* attente = new QWidget(_corps);
  auto* la = new QVBoxLayout(attente);
  auto* anneau = new Anneau(40, attente);
  la->addWidget(anneau, 0, Qt::AlignCenter);
  _corps->addWidget(attente);
  _message = new QLabel(_corps);
  _message->setObjectName(QStringLiteral("messageFichiers"));
  _message->setTextFormat(Qt::PlainText);
  _message->setAlignment(Qt::AlignCenter);
  _message->setWordWrap(true);
  _message->setProperty("role", "discret");
  _corps->addWidget(_message);
  _modele = new ModeleFichiersPdf(this);
  _delegue = new DelegueFichierPdf(_modele, this);
  _liste = new QListView(_corps);
  _liste->setObjectName(QStringLiteral("listeFichiers"));
  _liste->setModel(_modele);
  _liste->setItemDelegate(_delegue);
  _liste->setUniformItemSizes(true);
  _liste->setMouseTracking(true);
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setProperty("role", "transparent");
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _liste->setContentsMargins(8, 8, 8, 8);
  _liste->viewport()->installEventFilter(this);
  _corps->addWidget(_liste);
  racine->addWidget(_corps, 1);

  connect(_recherche, &QLineEdit::textChanged, this, [this] { filtrer(); });
  connect(_liste, &QListView::activated, this, [this](const QModelIndex& i) { ouvrir(i.row()); });
  connect(_liste, &QListView::clicked, this, [this](const QModelIndex& i) {
    switch (DelegueFichierPdf::zone(_liste->visualRect(i), _dernierClic)) {
      case DelegueFichierPdf::Zone::partager:
        partager(i.row());
        break;
      case DelegueFichierPdf::Zone::supprimer:
        lancerTache(confirmerSuppression(i.row()), QStringLiteral("Suppression d'un fichier"));
        break;
      case DelegueFichierPdf::Zone::carte:
        ouvrir(i.row());
        break;
    }
  });
  // Delete from the keyboard as the bin does with the mouse.
  auto* suppr = new QAction(this);
  suppr->setShortcut(QKeySequence::Delete);
  suppr->setShortcutContext(Qt::WidgetShortcut);
  _liste->addAction(suppr);
  connect(suppr, &QAction::triggered, this, [this] {
    if (_liste->currentIndex().isValid())
      lancerTache(confirmerSuppression(_liste->currentIndex().row()),
                  QStringLiteral("Suppression d'un fichier"));
  });
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);
  majVue();
  lancerTache(actualiser(), QStringLiteral("Liste des fichiers"));
}

bool MesFichiers::eventFilter(QObject* o, QEvent* e) {
  if (o == _liste->viewport() && e->type() == QEvent::MouseButtonRelease)
    _dernierClic = static_cast<QMouseEvent*>(e)->position().toPoint();
  return QWidget::eventFilter(o, e);
}

QRect MesFichiers::zoneBouton(int ligne, bool supprimer) const {
  const QRect r = _liste->visualRect(_modele->index(ligne));
  return supprimer ? DelegueFichierPdf::boutonSupprimer(r) : DelegueFichierPdf::boutonPartager(r);
}

QCoro::Task<> MesFichiers::actualiser() {
  QPointer<MesFichiers> self(this);
  const int generation = ++_generation;
  _enCours = true;
  majVue();
  const QString dossier = fichiersPdf::dossier();
  const auto [fichiers, erreur] = co_await listerAuLoinFichiers(dossier);
  // Only the latest listing is shown.
  if (!self || generation != _generation) co_return;
  _tous = fichiers;
  _erreur = erreur;
  _enCours = false;
  // The search box keeps its text: the list follows it.
  filtrer();
  Q_EMIT listeChargee();
}

void MesFichiers::filtrer() {
  _affiches = fichiersPdf::filtrer(_tous, _recherche->text());
  _modele->remplir(_affiches);
  majVue();
}

void MesFichiers::majVue() {
  if (_enCours) {
    _corps->setCurrentIndex(0);
    return;
  }
  if (!_erreur.isEmpty()) {
    _message->setText(QStringLiteral("Erreur: ") + _erreur);
    _corps->setCurrentIndex(1);
  } else if (_affiches.isEmpty()) {
    _message->setText(_recherche->text().isEmpty() ? QStringLiteral("Aucun fichier PDF trouvé")
                                                   : QStringLiteral("Aucun résultat pour ") +
                                                         guillemetsMesFichiers(_recherche->text()));
    _corps->setCurrentIndex(1);
  } else {
    _corps->setCurrentIndex(2);
  }
}

void MesFichiers::ouvrir(int ligne) {
  if (ligne < 0 || ligne >= _affiches.size()) return;
  if (auto* nav = Navigateur::de(this)) {
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), _affiches[ligne].chemin}});
    Avis::info(QStringLiteral("Vous êtes sur windows"), 3000, nav->window());
  }
}

void MesFichiers::partager(int ligne) {
  if (ligne < 0 || ligne >= _affiches.size()) return;
  const FichierPdf& f = _affiches[ligne];
  if (!partage::partager({f.chemin, QString(), QStringLiteral("Partage du fichier ") + f.nom}))
    BarreMessage::montrer(this, QStringLiteral("Erreur lors du partage: ") +
                                    QStringLiteral("le fichier n'a pas pu être partagé"));
}

QCoro::Task<> MesFichiers::confirmerSuppression(int ligne) {
  if (ligne < 0 || ligne >= _affiches.size()) co_return;
  QPointer<MesFichiers> self(this);
  const FichierPdf f = _affiches[ligne];
  QPointer<QDialog> dialogue = new QDialog(this);
  dialogue->setObjectName(QStringLiteral("confirmationSuppression"));
  dialogue->setWindowTitle(QStringLiteral("Confirmation"));
  auto* col = disposition::colonne(dialogue, {24, 20, 24, 16}, 16);
  auto* titre = libelle::simple(QStringLiteral("Confirmation"), dialogue, "titre");
  col->addWidget(titre);
  auto* texte = new QLabel(
      QStringLiteral("Voulez-vous vraiment supprimer ") + guillemetsMesFichiers(f.nom) + QLatin1Char('?'),
      dialogue);
  texte->setObjectName(QStringLiteral("texteConfirmation"));
  texte->setTextFormat(Qt::PlainText);
  texte->setWordWrap(true);
  col->addWidget(texte);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), dialogue, "discret", QStringLiteral("annulerSuppression"));
  auto* supprimer =
      bouton::simple(QStringLiteral("Supprimer"), dialogue, "danger", QStringLiteral("confirmerSuppression"));
  boutons->addWidget(annuler);
  boutons->addWidget(supprimer);
  col->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  connect(supprimer, &QPushButton::clicked, dialogue, &QDialog::accept);
  poserVoile(dialogue);
  dialogue->open();
  annuler->setFocus();
  const int reponse = co_await qCoro(dialogue.data(), &QDialog::finished);
  if (dialogue) dialogue->deleteLater();
  if (!self || reponse != QDialog::Accepted) co_return;
  if (!QFile::remove(f.chemin)) co_return;
  BarreMessage::montrer(
      this, QStringLiteral("Fichier ") + guillemetsMesFichiers(f.nom) + QStringLiteral(" supprimé"));
  co_await actualiser();
}
