#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <functional>

#include "core/types.h"
#include "etiquettes/reglages_etiquette.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

// The live preview of a label, 240 pixels wide.
class ApercuEtiquette : public QWidget {
 public:
  explicit ApercuEtiquette(const ReglagesEtiquette* r, QString barcode, QWidget* parent);
  QSize sizeHint() const override;
  void majTaille();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const ReglagesEtiquette* _r;
  QString _barcode;
};

// "Étiquette code-barres": the settings panel rising from the bottom of the catalogue.
class EtiquettePanel : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kGenerer = 10;
  EtiquettePanel(ReglagesEtiquette reglages, QString barcode, QWidget* parent);
  const ReglagesEtiquette& reglages() const { return _r; }

 private:
  QWidget* section(const QString& titre, QWidget* contenu);
  QWidget* puces(const QString& nom, const QStringList& libelles, int coche, std::function<void(int)> choix);
  QWidget* carteLigne(int i);
  void majFormat();
  void rafraichir();
  void generer();

  ReglagesEtiquette _r;
  QString _barcode;
  ApercuEtiquette* _apercu = nullptr;
  QWidget* _perso = nullptr;
  QLineEdit* _largeur = nullptr;
  QLineEdit* _hauteur = nullptr;
  QLineEdit* _utile = nullptr;
  QVBoxLayout* _lignes = nullptr;
};

namespace etiquette {
// The product's label action: the panel, then the PDF and its actions. Any role may use it.
QCoro::Task<> _genererEtiquette(QPointer<QWidget> ecran, Row produit);
// Where "Sauvegarder" puts the label and what the print job is called.
struct SortieEtiquette {
  QString dossier = QStringLiteral("Quovane");
  bool nomDuFichier = false;  // the generated file's own name, announced once saved
  QString nomImpression = QStringLiteral("Étiquette");
};
// The panel on these settings; on "Générer l'étiquette" the settings are saved, the PDF's working copy
// written by ecrireCopie (its path, empty when it cannot be written) and its actions offered.
QCoro::Task<> _concevoir(QPointer<QWidget> ecran, ReglagesEtiquette r, QString barcode,
                         std::function<QString(const QByteArray&)> ecrireCopie, SortieEtiquette sortie = {});
// "Étiquette générée": print, show, share, save or close.
QCoro::Task<> _showEtiquetteOptions(QPointer<QWidget> ecran, QString fichier, QByteArray octets,
                                    double largeurMm, double hauteurMm, SortieEtiquette sortie = {});
}  // namespace etiquette
