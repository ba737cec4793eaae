#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class ModeleFichiersPdf;
class DelegueFichierPdf;

// One PDF of the documents folder.
struct FichierPdf {
  QString chemin;
  QString nom;
  QDateTime modifie;
  qint64 taille = 0;
};

namespace fichiersPdf {
// "<documents>/Quovane", not created.
QString dossier();
// The ".pdf" files lying directly in the folder, newest first; none when the folder is missing.
// Throws with the system's text when the folder cannot be read.
QList<FichierPdf> lister(const QString& dossier);
// Those whose name contains the text, in any case, in the same order.
QList<FichierPdf> filtrer(const QList<FichierPdf>& tous, const QString& texte);
}  // namespace fichiersPdf

// The PDFs the report screens saved, newest first, with a search by name: open, share, delete.
class MesFichiers : public QWidget {
  Q_OBJECT
 public:
  explicit MesFichiers(QWidget* parent = nullptr);

  const QList<FichierPdf>& tousLesFichiers() const { return _tous; }
  const QList<FichierPdf>& fichiersAffiches() const { return _affiches; }
  bool enCours() const { return _enCours; }
  QListView* liste() const { return _liste; }

  void ouvrir(int ligne);
  void partager(int ligne);
  // Asks in the "Confirmation" dialog, then deletes and lists again.
  QCoro::Task<> confirmerSuppression(int ligne);
  // Where a card's share or delete button lies in the list's viewport.
  QRect zoneBouton(int ligne, bool supprimer) const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 Q_SIGNALS:
  void listeChargee();

 private:
  QCoro::Task<> actualiser();
  void filtrer();
  void majVue();

  QList<FichierPdf> _tous;
  QList<FichierPdf> _affiches;
  QString _erreur;
  bool _enCours = true;
  int _generation = 0;
  QPoint _dernierClic;

  QLineEdit* _recherche;
  QStackedWidget* _corps;
  QLabel* _message;
  QListView* _liste;
  ModeleFichiersPdf* _modele;
  DelegueFichierPdf* _delegue;
};
