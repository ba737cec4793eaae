#pragma once

// Registers the document screens in Pages: LirePDF ("chemin"), MesFichiers, CustomWebView and
// MyInAppWebView ("url"), ScannerScreen, WebcamCaptureScreen and ImageCropScreen ("fichier"), and
// CallivaScreen.
void enregistrerPagesDocuments();
