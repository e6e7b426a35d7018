"""The Piper voices the letter sets are spoken with, pinned to one revision of the voice
repository and to each model file's SHA-256, so a remake uses exactly the same model."""
import hashlib

from huggingface_hub import hf_hub_download

REPOSITORY = "rhasspy/piper-voices"
REVISION = "787e2bde51f316fdd6727dbe37b765f37c766413"

# name: (folder in the repository, SHA-256 of the .onnx model)
VOICES = {
    "en_US-ljspeech-medium": ("en/en_US/ljspeech/medium",
                              "6f52a751e2349abe7a76735eb09dc1875298c77ea2342ffd2fef79ff81b87f22"),
    "en_US-john-medium": ("en/en_US/john/medium",
                          "789c6c875726e627ddee93d51d8727859abe9c091c3d141591f4b83c2072e988"),
    "en_GB-cori-high": ("en/en_GB/cori/high",
                        "470b4dd634c98f8a4850d7626ffc3dfc90774628eeef6605a6dd8f88f30a5903"),
}


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def fetch(name):
    """Downloads (or finds in the Hugging Face cache) the voice's model and its config and
    returns the model's path, after checking its checksum."""
    folder, digest = VOICES[name]
    model = hf_hub_download(REPOSITORY, f"{folder}/{name}.onnx", revision=REVISION)
    hf_hub_download(REPOSITORY, f"{folder}/{name}.onnx.json", revision=REVISION)
    got = sha256(model)
    if got != digest:
        raise SystemExit(f"{name}: model checksum {got}, expected {digest}")
    return model
