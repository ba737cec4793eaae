#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QWidget>
#include <functional>

#include "produits/produits_excel_service.h"
#include "ui/declarations_widgets.h"

// Loads products from a workbook: the template to fill in, the preview of a chosen file by pages
// of 20, and the import with its progress and result dialog.
class ImportProduitsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kParPage = 20;
  // An empty answer means the user cancelled.
  using ChoisirFichier = std::function<QString(QWidget* parent)>;
  using ChoisirEnregistrement = std::function<QString(QWidget* parent, const QString& nomPropose)>;

  explicit ImportProduitsScreen(QWidget* parent = nullptr);
  ~ImportProduitsScreen() override;

  const QList<ProduitClasseur>& apercu() const { return _produits; }
  int page() const { return _page; }
  int pages() const;
  bool importEnCours() const { return _importEnCours; }
  bool lectureEnCours() const { return _lectureEnCours; }
  // The result dialog of the last import, while it is open.
  QDialog* dialogueResultat() const;

  void _telechargerModele();
  // Asks for a file, then reads it off the UI thread under the busy veil.
  void _choisirFichier();
  QCoro::Task<> _importer();

  // Seams for tests (and platforms whose dialogs differ). An empty function restores the default.
  static void definirChoixFichier(ChoisirFichier f);
  static void definirChoixEnregistrement(ChoisirEnregistrement f);

 Q_SIGNALS:
  void importTermine();

 private:
  QCoro::Task<> _lireFichier(QString chemin);
  void afficher();
  void majEtat();  // everything but the preview's rows
  ProduitsExcelService::Progression suiviProgression();
  void _showResultDialog(const ResultatImportProduits& r, int total, const QString& devise);
  void _dire(const QString& message, const QColor& couleur);

  QList<ProduitClasseur> _produits;
  QString _nomFichier;
  int _page = 0;
  bool _importEnCours = false;
  bool _lectureEnCours = false;
  int _fait = 0, _total = 0;

  QToolButton* _choisir = nullptr;
  QLabel* _fichier = nullptr;
  QProgressBar* _barre = nullptr;
  QLabel* _progression = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _lignes = nullptr;
  QWidget* _pagination = nullptr;
  QToolButton *_precedent = nullptr, *_suivant = nullptr;
  QLabel* _numeroPage = nullptr;
  QPushButton* _importerBouton = nullptr;
  QWidget* _voile = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};
